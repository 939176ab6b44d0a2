// The log page's reply view and list with replies and URLs of every shape:
// for each, the time from selecting its row until the reply is in the view,
// of the page's first paint after that, and of one paint of the reply view,
// the list and the JSON tree each, 20 times each; against the same page
// with a reply of a few bytes.
//   bench_logview [--runs N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/Figures.h"
#include "pages/log/LogPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct Case {
    const char *name;
    QByteArray reply;
    int urlLength;
};

struct Times {
    std::vector<double> select, paintPage, paintReply, paintList, paintJson;
};

double msSince(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

Times measure(const Case &c, int runs)
{
    LogPage page;
    for (int i = 0; i < 2; ++i) {
        LogEntry e;
        e.time = QDateTime::currentDateTime();
        e.url = QStringLiteral("http://127.0.0.1:8080/%1").arg(i);
        e.url += QString(qMax(0, c.urlLength - int(e.url.size())), u'u');
        e.sent = e.answered = true;
        e.status = 200;
        e.outcome = QStringLiteral("HTTP 200");
        // The case's row comes last, so that it is the newest, whose reply
        // is kept whatever its size.
        e.reply = i == 1 ? c.reply : QByteArray("ok");
        if (i == 0)
            e.url = QStringLiteral("http://127.0.0.1:8080/0");
        e.bytes = e.reply.size();
        page.add(e);
    }
    page.resize(450, 445);
    page.show();
    auto *list = page.findChild<QTreeView *>(QStringLiteral("logList"));
    auto *view = page.findChild<QPlainTextEdit *>(QStringLiteral("logReply"));
    auto *json = page.findChild<QTreeView *>(QStringLiteral("logJson"));
    QApplication::processEvents();
    Times t;
    QElapsedTimer clock;
    for (int i = 0; i < runs; ++i) {
        list->setCurrentIndex(list->model()->index(1, 0));
        QApplication::processEvents();
        clock.start();
        list->setCurrentIndex(list->model()->index(0, 0));
        t.select.push_back(msSince(clock));
        // The first paint takes every view the selection changed; each alone after it.
        clock.start();
        page.repaint();
        t.paintPage.push_back(msSince(clock));
        clock.start();
        view->viewport()->repaint();
        t.paintReply.push_back(msSince(clock));
        clock.start();
        list->viewport()->repaint();
        t.paintList.push_back(msSince(clock));
        clock.start();
        json->viewport()->repaint();
        t.paintJson.push_back(msSince(clock));
    }
    if (view->toPlainText().size() > LogPage::kShownChars + 200)
        std::fprintf(stderr, "bench_logview: %s: the view holds %lld characters\n", c.name,
                     (long long)view->toPlainText().size());
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 20;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);

    QByteArray spaced;
    while (spaced.size() < qsizetype(256) * 1024)
        spaced += "word ";
    const Case cases[] = {
        {"256 KiB without spaces", QByteArray(qsizetype(256) * 1024, 'x'), 0},
        {"256 KiB with spaces", spaced, 0},
        {"16 MiB without spaces", QByteArray(qsizetype(16) * 1024 * 1024, 'x'), 0},
        {"16 MiB of newlines", QByteArray(qsizetype(16) * 1024 * 1024, '\n'), 0},
        {"a URL of 32,767 characters", QByteArray("ok"), 32767},
        {"JSON with a string of 256 KiB", "{\"v\": \"" + QByteArray(qsizetype(256) * 1024, 'x') + "\"}", 0},
    };
    const Times small = measure({"small", QByteArray("ok"), 0}, runs);
    for (const Case &c : cases) {
        const Times t = measure(c, runs);
        const std::string tag = std::string("log view, ") + c.name;
        printRatio(tag + ": selecting the row", spread(t.select), "a 2-byte reply", spread(small.select), "ms", 0);
        printRatio(tag + ": the page's first paint after it", spread(t.paintPage), "a 2-byte reply",
                   spread(small.paintPage), "ms", 0);
        printRatio(tag + ": one paint of the reply view", spread(t.paintReply), "a 2-byte reply",
                   spread(small.paintReply), "ms", 0);
        printRatio(tag + ": one paint of the list", spread(t.paintList), "a 2-byte reply", spread(small.paintList),
                   "ms", 0);
        printRatio(tag + ": one paint of the JSON tree", spread(t.paintJson), "a 2-byte reply", spread(small.paintJson),
                   "ms", 0);
        const double worst = std::max({spread(t.select).max, spread(t.paintPage).max, spread(t.paintReply).max,
                                       spread(t.paintList).max, spread(t.paintJson).max});
        std::printf("%s: slowest of all %.2f ms (target ≤ 16 ms)%s\n", tag.c_str(), worst,
                    worst <= 16 ? "" : " MISSED");
    }
    return 0;
}
