#pragma once

#include <QLibraryInfo>
#include <QStringList>

class QTranslator;

// The program: "/ih" as the first argument shows the information box;
// anything else runs the main window until it is closed. Needs a QApplication.
int runProgram(const QStringList &arguments);

// The "/ih" box; returns when it is dismissed.
void showInfoBox();

// Loads Qt's own texts (the edit boxes' context menu among them) in Russian
// from `directory`; false where they are not there, and Qt stays English.
bool loadQtTranslation(QTranslator &translator,
                       const QString &directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
