#pragma once

#include <QStringList>

// The program: "/ih" as the first argument shows the information box;
// anything else runs the main window until it is closed. Needs a QApplication.
int runProgram(const QStringList &arguments);

// The "/ih" box; returns when it is dismissed.
void showInfoBox();
