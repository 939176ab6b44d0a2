#include "Entry.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Only the first argument means anything, and only to us: Qt is given
    // none, so that it neither removes nor obeys options like -reverse.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return runProgram(arguments);
}
