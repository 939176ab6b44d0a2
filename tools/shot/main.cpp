// Saves a picture of the real main window, built and started as the program
// does, with the chosen page on top. Run it on a display (e.g. under
// xvfb-run) or with QT_QPA_PLATFORM=offscreen. Nothing is clicked, so
// nothing is sent.

#include "app/Icon.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

#include <cstdio>

namespace {

// Until the window system has shown the window and it has painted itself.
bool waitUntilPainted(QWidget *window)
{
    const QDeadlineTimer deadline(10'000);
    while (!(window->windowHandle() && window->windowHandle()->isExposed())) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Exposure queues the first paint; let it and the flush run.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a PNG of the main window."));
    parser.addHelpOption();
    const QCommandLineOption page(QStringLiteral("page"),
                                  QStringLiteral("The page on top: commands or remote."),
                                  QStringLiteral("name"), QStringLiteral("commands"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The PNG to write."),
                                 QStringLiteral("file"), QStringLiteral("korvane.png"));
    const QCommandLineOption screen(QStringLiteral("screen"),
                                    QStringLiteral("Take the window's area of the screen, frame included, "
                                                   "instead of the window's own rendering."));
    parser.addOptions({page, out, screen});
    parser.process(app);

    const QStringList pages = {QStringLiteral("commands"), QStringLiteral("remote")};
    const int tab = int(pages.indexOf(parser.value(page)));
    if (tab < 0) {
        std::fprintf(stderr, "korvane-shot: --page takes commands or remote\n");
        return 2;
    }

    QApplication::setWindowIcon(korvaneIcon());
    MainWindow mainWindow;
    mainWindow.show();
    // The same change a click on the tab makes.
    mainWindow.findChild<QTabWidget *>(QStringLiteral("tabs"))->setCurrentIndex(tab);

    QWidget *window = &mainWindow;
    if (!waitUntilPainted(window)) {
        std::fprintf(stderr, "korvane-shot: the window was never shown\n");
        return 1;
    }
    QPixmap picture;
    if (parser.isSet(screen)) {
        const QRect area = window->frameGeometry();
        picture = window->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    } else {
        picture = window->grab();
    }
    if (!picture.save(parser.value(out), "PNG")) {
        std::fprintf(stderr, "korvane-shot: cannot write %s\n", qPrintable(parser.value(out)));
        return 1;
    }
    return 0;
}
