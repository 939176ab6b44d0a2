// The program itself up to its first paint: the same entry as the real
// executable, with only a quit queued behind that paint. With
// `--dump <file>` it also writes the painted window's widget tree there.
#include "app/Entry.h"
#include "bench/startup/QuitAtFirstPaint.h"
#include "bench/startup/WidgetDump.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    const qsizetype dumpAt = args.indexOf(QStringLiteral("--dump"));
    const QString dumpPath = dumpAt > 0 && dumpAt + 1 < args.size() ? args[dumpAt + 1] : QString();

    QuitAtFirstPaint quitter;
    bool dumped = true;
    if (!dumpPath.isEmpty()) {
        dumped = false;
        quitter.setOnPainted(
            [&](QWidget *window) { dumped = WidgetDump::write(WidgetDump::capture(window), dumpPath); });
    }
    app.installEventFilter(&quitter);
    // Only the first argument means anything to the program; ours come later.
    const int rc = runProgram({args.first()});
    return rc == 0 && dumped ? 0 : 1;
}
