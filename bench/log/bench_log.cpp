// 10,000 exchanges in a row through the real main window's URL joiner, with
// replies of 1 KiB and then of 64 KiB (640 MiB in all, forty times the log's
// limit), all to 127.0.0.1: the log's rows and kept reply bytes, the RSS
// above the window's before the first exchange, and the time per exchange,
// first hundred against last hundred.
//   bench_log [--requests N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/Figures.h"
#include "bench/common/LocalServer.h"
#include "bench/common/ProcessStats.h"
#include "pages/log/LogModel.h"
#include "pages/log/LogPage.h"
#include "tests/support/RunningWindow.h"

#include <QApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

void run(int requests, qsizetype replyBytes)
{
    const QByteArray reply = "{\"return_value\": \"" + QByteArray(replyBytes - 22, 'v') + "\"}\r\n";
    LocalServer server(reply);
    RunningWindow form;
    form.pointAt(server.port());
    const LogModel *log = form.window->findChild<LogPage *>()->model();
    form.window->sendPath("/digital/5"); // libcurl's and the log's own start-up, out of the figure
    form.settle();
    QApplication::processEvents();
    ::malloc_trim(0);
    const long before = ProcessStats::rssKiB();
    ProcessStats::resetPeakRss();

    std::vector<double> first, last;
    for (int i = 0; i < requests; ++i) {
        const auto start = std::chrono::steady_clock::now();
        form.window->sendPath("/digital/5");
        form.settle();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        QApplication::processEvents();
        if (i < 100)
            first.push_back(ms);
        else if (i >= requests - 100)
            last.push_back(ms);
    }
    ::malloc_trim(0);
    const double above = double(ProcessStats::rssKiB() - before) / 1024.0;
    const double peakAbove = double(ProcessStats::peakRssKiB() - before) / 1024.0;
    const std::string tag
        = "log " + std::to_string(requests) + " exchanges of " + std::to_string(reply.size()) + " bytes";
    std::printf("%s: %d rows, %.1f MiB of replies kept (limits 1000 rows, 16 MiB)\n", tag.c_str(), log->rowCount(),
                double(log->keptReplyBytes()) / (1024.0 * 1024.0));
    std::printf("%s: RSS %.1f MiB above the window's before them, peak %.1f MiB (target ≤ 16 MiB + 1 MiB for rows)%s\n",
                tag.c_str(), above, peakAbove, peakAbove <= 17 ? "" : " MISSED");
    printRatio(tag + " time per exchange: last 100", spread(last), "first 100", spread(first), "ms", 1.2, 3);
    if (server.served() != requests + 1)
        std::fprintf(stderr, "bench_log: %ld of %d requests were served\n", server.served(), requests + 1);
}

} // namespace

int main(int argc, char *argv[])
{
    int requests = 10000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--requests") == 0)
            requests = std::max(200, std::atoi(argv[i + 1]));
    }
    dropProxyEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    run(requests, 1024);
    run(requests, qsizetype(64) * 1024);
    return 0;
}
