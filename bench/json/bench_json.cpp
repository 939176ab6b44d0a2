// The JSON views with replies of hostile shapes: a 16 MiB key, a 256 KiB
// string without spaces, 10^6 small objects in the log's tree; a 16 MiB
// variable, a 256 KiB one and 5 x 10^5 variables in the board's table. For
// each: the time from the click (the log's row, "Обновить") to the view
// shown, the worst and median of 20 synchronous paints of the view and of
// its whole page, and the RSS the window holds above what it held before
// the request (and its peak). Each case in a window of its own.
//   bench_json [--only NAME]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/Figures.h"
#include "bench/common/ProcessStats.h"
#include "pages/log/JsonTree.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTreeView>

#include <cstdio>
#include <cstring>

namespace {

struct Case {
    const char *name;
    bool board; // the board's table, else the log's tree
    QByteArray body;
};

QByteArray many(const QByteArray &head, int times, const std::function<QByteArray(int)> &piece, const QByteArray &tail)
{
    QByteArray text = head;
    for (int i = 0; i < times; ++i)
        text += (i > 0 ? "," : "") + piece(i);
    return text + tail;
}

QList<Case> cases()
{
    // Each reply within the 16 MiB the window reads.
    const QByteArray mib16(16 * 1024 * 1024 - 256, 'k');
    const QByteArray kib256(qsizetype(256) * 1024, 'x');
    const QByteArray tail = "}, \"id\": \"1\", \"name\": \"aRest\", \"connected\": true}";
    return {
        {"log, a 16 MiB key", false, "{\"" + mib16 + "\": 1}"},
        {"log, 256 KiB without spaces", false, "{\"v\": \"" + kib256 + "\"}"},
        {"log, 10^6 small objects", false,
         many(
             "[", 1'000'000, [](int) { return QByteArray("{\"a\":1}"); }, "]")},
        {"board, a 16 MiB variable", true, "{\"variables\": {\"v\": \"" + mib16 + "\"" + tail},
        {"board, 256 KiB without spaces", true, "{\"variables\": {\"v\": \"" + kib256 + "\"" + tail},
        {"board, not a record: 256 KiB without spaces", true, kib256},
        {"board, 5 x 10^5 variables", true,
         many(
             "{\"variables\": {", 500'000,
             [](int i) { return "\"v" + QByteArray::number(i) + "\": " + QByteArray::number(i); }, tail)},
    };
}

// 20 paints of `widget`, each drawn at once: milliseconds.
Spread paints(QWidget *widget)
{
    std::vector<double> ms;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer clock;
        clock.start();
        widget->repaint();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    return spread(ms);
}

void showTab(RunningWindow &form, int tab)
{
    QTabBar *bar = form.tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
}

} // namespace

int main(int argc, char *argv[])
{
    const char *only = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    dropProxyEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    for (const Case &c : cases()) {
        if (only && !std::strstr(c.name, only))
            continue;
        TestHttpServer server;
        server.setReply(200, c.body);
        RunningWindow form(RunningWindow::shortTimeouts());
        form.pointAt(server.port());
        showTab(form, c.board ? 2 : 3);
        QApplication::processEvents();
        const long before = ProcessStats::rssKiB();
        ProcessStats::resetPeakRss();

        QWidget *page = form.find<QGroupBox>(QString::fromLatin1(c.board ? "boardPage" : "logPage"));
        auto *view = page->findChild<QAbstractItemView *>(QString::fromLatin1(c.board ? "variableTable" : "logJson"));
        QElapsedTimer clock;
        double shownMs = 0;
        bool ok = true;
        if (c.board) {
            clock.start();
            QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("refreshRecord")), Qt::LeftButton);
            auto *asItCame = page->findChild<QWidget *>(QStringLiteral("recordAsItCame"));
            ok = QTest::qWaitFor([&] { return view->model()->rowCount() > 0 || asItCame->isVisible(); }, 60'000);
            shownMs = double(clock.nsecsElapsed()) / 1e6;
            if (asItCame->isVisible())
                view = nullptr;
        } else {
            form.window->sendPath(QStringLiteral("/"));
            auto *list = page->findChild<QAbstractItemView *>(QStringLiteral("logList"));
            ok = QTest::qWaitFor([&] { return list->model()->rowCount() > 0; }, 60'000);
            const QModelIndex row = list->model()->index(0, 1);
            clock.start();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
            ok = ok && QTest::qWaitFor([&] { return view->model()->rowCount() > 0; }, 60'000);
            shownMs = double(clock.nsecsElapsed()) / 1e6;
        }
        if (!ok) {
            std::printf("json, %s: not shown within 60 s\n", c.name);
            continue;
        }
        // Of the log's click, what the tree takes: the reply parsed and shown again.
        double treeMs = 0;
        if (!c.board) {
            clock.start();
            JsonTree::show(static_cast<QTreeView *>(view), c.body);
            treeMs = double(clock.nsecsElapsed()) / 1e6;
        }
        QWidget *painted = view ? view->viewport()
                                : page->findChild<QAbstractScrollArea *>(QStringLiteral("recordAsItCame"))->viewport();
        const Spread viewPaint = paints(painted);
        const Spread pagePaint = paints(page);
        const long after = ProcessStats::rssKiB();
        std::printf("json, %s: shown in %.0f ms (the tree alone %.0f ms); view paint %s; page paint %s; RSS +%.1f MiB "
                    "(peak +%.1f MiB); %d rows "
                    "(target: paint ≤ 16 ms)\n",
                    c.name, shownMs, treeMs, describe(viewPaint, "ms").c_str(), describe(pagePaint, "ms").c_str(),
                    double(after - before) / 1024, double(ProcessStats::peakRssKiB() - before) / 1024,
                    view ? view->model()->rowCount() : 0);
        std::fflush(stdout);
    }
    return 0;
}
