#include "app/Entry.h"
#include "link/CurlGlobal.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // Before any thread, as libcurl asks.
    const CurlGlobal curl;
#ifdef SIGPIPE
    // A closed standard error or a board gone mid-write is an error to
    // handle where it happens, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Only the first argument means anything, and only to us: Qt is given
    // none, so that it neither removes nor obeys options like -reverse.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Before QApplication, which needs a display.
    if (const std::optional<int> status = answerCommandLine(arguments))
        return *status;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    return runProgram(arguments);
}
