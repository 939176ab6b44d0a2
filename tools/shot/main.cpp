// Saves a picture of the real main window, built and started as the program
// does, with the chosen page on top. Run it on a display (e.g. under
// xvfb-run) or with QT_QPA_PLATFORM=offscreen. Nothing is clicked, so
// nothing is sent, unless --canned asks for pages with something in them:
// then the window is pointed at a board of its own on 127.0.0.1 and clicked
// through "Плата" and a "Тест".

#include "app/Icon.h"
#include "app/MainWindow.h"
#include "tools/shot/CannedBoard.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QIcon>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QWindow>

#include <cstdio>
#include <memory>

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

template<class T>
T *find(QWidget *window, const char *objectName)
{
    return window->findChild<T *>(QString::fromLatin1(objectName));
}

// Until every request the window queued has ended.
bool settle(MainWindow &window)
{
    RequestQueue *queue = window.requests();
    const QDeadlineTimer deadline(20'000);
    while (!queue->isIdle()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// What a user with the example sketch does first: "Тест", the board's
// record, both variables, led with 1. Every click waits for its exchange.
bool clickThrough(MainWindow &window, quint16 port)
{
    // The page's controls are made when it is first shown.
    find<QTabWidget>(&window, "tabs")->setCurrentIndex(2);
    auto *host = find<QLineEdit>(&window, "hostBox");
    auto *portBox = find<QLineEdit>(&window, "portBox");
    auto *variables = find<QTableView>(&window, "variableTable");
    auto *function = find<QLineEdit>(&window, "functionName");
    auto *params = find<QLineEdit>(&window, "functionParams");
    if (!host || !portBox || !variables || !function || !params)
        return false;
    host->setText(QStringLiteral("127.0.0.1"));
    portBox->setText(QString::number(port));
    find<QPushButton>(&window, "testButton")->click();
    find<QPushButton>(&window, "refreshRecord")->click();
    if (!settle(window))
        return false;
    for (int row = 0; row < variables->model()->rowCount(); ++row) {
        variables->setCurrentIndex(variables->model()->index(row, 0));
        find<QPushButton>(&window, "readVariable")->click();
    }
    function->setText(QStringLiteral("led"));
    params->setText(QStringLiteral("1"));
    find<QPushButton>(&window, "callFunction")->click();
    return settle(window) && variables->model()->rowCount() == 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Saves a PNG of the main window."));
    parser.addHelpOption();
    const QCommandLineOption page(QStringLiteral("page"), QStringLiteral("The page on top: commands or remote."),
                                  QStringLiteral("name"), QStringLiteral("commands"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The PNG to write."), QStringLiteral("file"),
                                 QStringLiteral("korvane.png"));
    const QCommandLineOption screen(QStringLiteral("screen"),
                                    QStringLiteral("Take the window's area of the screen, frame included, "
                                                   "instead of the window's own rendering."));
    const QCommandLineOption canned(QStringLiteral("canned"),
                                    QStringLiteral("Fill the pages first: a board of the tool's own on 127.0.0.1 "
                                                   "(the example sketch: temperature, humidity, led) is read and "
                                                   "called from \"Плата\", after a \"Тест\" of 127.0.0.1 through "
                                                   "datagram ICMP sockets only."));
    parser.addOptions({page, out, screen, canned});
    parser.process(app);

    const QStringList pages
        = {QStringLiteral("commands"), QStringLiteral("remote"), QStringLiteral("board"), QStringLiteral("log")};
    const int tab = int(pages.indexOf(parser.value(page)));
    if (tab < 0) {
        std::fprintf(stderr, "korvane-shot: --page takes commands, remote, board or log\n");
        return 2;
    }

    QApplication::setWindowIcon(korvaneIcon());
    MainWindow::Settings settings;
    // Where our group may not open such sockets (a fresh network namespace),
    // the "Тест" fails as one to an absent board would.
    if (parser.isSet(canned))
        settings.probe.sockets = IcmpSockets::DatagramOnly;
    MainWindow mainWindow(settings);
    mainWindow.show();
    std::unique_ptr<CannedBoard> board;
    if (parser.isSet(canned)) {
        board = std::make_unique<CannedBoard>();
        if (!clickThrough(mainWindow, board->port())) {
            std::fprintf(stderr, "korvane-shot: the canned board was not read\n");
            return 1;
        }
    }
    // The same change a click on the tab makes.
    mainWindow.findChild<QTabWidget *>(QStringLiteral("tabs"))->setCurrentIndex(tab);
    if (auto *log = find<QTreeView>(&mainWindow, "logList"); log && board)
        log->setCurrentIndex(log->model()->index(0, 0));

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
