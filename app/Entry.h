#pragma once

#include <QLibraryInfo>
#include <QStringList>

#include <cstdio>
#include <optional>

class QTranslator;

// "--help" and "--version" as the first argument: their text on `out`, and
// the status to exit with (0, or 1 when it cannot be written). Nothing for
// any other command line. Needs no QApplication, so no display either.
std::optional<int> answerCommandLine(const QStringList &arguments, std::FILE *out = stdout);

// What "--help" and "--version" print.
QString helpText();
QString versionText();

// The program: "/ih" as the first argument shows the information box;
// anything else runs the main window until it is closed. Needs a QApplication.
int runProgram(const QStringList &arguments);

// The "/ih" box; returns when it is dismissed.
void showInfoBox();

// Loads Qt's own texts (the edit boxes' context menu among them) in Russian
// from `directory`; false where they are not there, and Qt stays English.
bool loadQtTranslation(QTranslator &translator,
                       const QString &directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
