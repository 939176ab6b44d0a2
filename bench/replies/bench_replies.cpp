// Large replies (1 MiB and 16 MiB): time from the request to the text in the
// reply box, against a bare libcurl download of the same body into memory,
// alternating in this process; and the extra peak memory of one such request,
// each in a fresh child process of its own, against the same bare download.
//   bench_replies [--runs N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "BareCurl.h"
#include "Figures.h"
#include "LocalServer.h"
#include "ProcessStats.h"
#include "RunningMainForm.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

constexpr qsizetype kMiB = 1024 * 1024;

// Reply-like text, one line, no NUL: the box shows it all.
QByteArray makeBody(qsizetype size)
{
    const QByteArray unit = R"({"return_value": 1, "id": "1", "name": "aRest", "connected": true} )";
    QByteArray body;
    body.reserve(size);
    while (body.size() < size)
        body += unit;
    body.truncate(size);
    return body;
}

double timeMs(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// In a child: one warm-up request to the small server, so that one-off set-up
// (libcurl's global state, the first connection) is not counted; then the
// peak is reset and one request to the big server is measured. Prints the
// growth of the peak RSS over the RSS just before, in KiB: up to the text in
// the box, then including the first paint that shows it.
int child(const char *side, quint16 smallPort, quint16 bigPort, qsizetype size)
{
    long growth = -1;
    long withPaint = -1;
    if (std::strcmp(side, "window") == 0) {
        RunningMainForm form;
        form.pointAt(smallPort);
        form.schema->urlJoiner.doStrCat(Value("/"));
        RunningMainForm::retype(form.portBox, QString::number(bigPort));
        QApplication::processEvents();
        ProcessStats::resetPeakRss();
        const long before = ProcessStats::rssKiB();
        form.schema->urlJoiner.doStrCat(Value("/"));
        growth = ProcessStats::peakRssKiB() - before;
        QApplication::processEvents(); // the paint that shows it
        withPaint = ProcessStats::peakRssKiB() - before;
        if (form.reply->text().size() != size)
            return 1;
    } else {
        const std::string base = "http://127.0.0.1:";
        bareCurlGet(base + std::to_string(smallPort) + "/");
        ProcessStats::resetPeakRss();
        const long before = ProcessStats::rssKiB();
        const std::string body = bareCurlGet(base + std::to_string(bigPort) + "/");
        growth = withPaint = ProcessStats::peakRssKiB() - before;
        if (qsizetype(body.size()) != size)
            return 1;
    }
    std::printf("%ld %ld\n", growth, withPaint);
    return 0;
}

void timeReplies(qsizetype size, int runs)
{
    LocalServer server(makeBody(size));
    const std::string url = (server.baseUrl() + "/").toStdString();
    RunningMainForm form;
    form.pointAt(server.port());

    int wrong = 0;
    std::vector<double> window, curl, paint;
    auto windowRun = [&] {
        form.reply->clear();
        QApplication::processEvents();
        const double ms = timeMs([&] { form.schema->urlJoiner.doStrCat(Value("/")); });
        wrong += form.reply->text().size() != size;
        // Not timed: the paint that shows it, before the next round starts.
        paint.push_back(timeMs([] { QApplication::processEvents(); }));
        return ms;
    };
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            if ((i + k) % 2 == 0) {
                window.push_back(windowRun());
            } else {
                form.reply->clear();
                QApplication::processEvents();
                curl.push_back(timeMs([&] { wrong += qsizetype(bareCurlGet(url).size()) != size; }));
            }
        }
    }
    if (wrong)
        std::fprintf(stderr, "bench_replies: %d runs got a wrong body\n", wrong);
    const std::string name = "replies " + std::to_string(size / kMiB) + " MiB time (" + std::to_string(runs) + " runs each)";
    printRatio(name, spread(window), "bare curl", spread(curl), "ms", 1.5, 1);
    std::printf("replies %lld MiB first paint after it, not in the time above: %s\n", qint64(size / kMiB),
                describe(spread(paint), "ms", 1).c_str());
}

void measureMemory(qsizetype size, int runs)
{
    LocalServer small("{}");
    LocalServer big(makeBody(size));
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string ports[] = {std::to_string(small.port()), std::to_string(big.port()), std::to_string(size)};
    std::vector<double> window, windowPainted, curl;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool windowNow = (i + k) % 2 == 0;
            const ChildRun run = runChild({self, "--child", windowNow ? "window" : "curl", ports[0], ports[1], ports[2]});
            if (run.exitCode != 0) {
                std::fprintf(stderr, "bench_replies: a %s child failed\n", windowNow ? "window" : "curl");
                return;
            }
            long growth = 0, withPaint = 0;
            std::sscanf(run.output.c_str(), "%ld %ld", &growth, &withPaint);
            (windowNow ? window : curl).push_back(growth / 1024.0);
            if (windowNow)
                windowPainted.push_back(withPaint / 1024.0);
        }
    }
    const double mib = double(size) / kMiB;
    const Spread w = spread(window), c = spread(curl);
    const double times = w.median / mib;
    std::printf("replies %lld MiB extra peak memory (%d processes each): %s = %.2f × body vs bare curl %s = %.2f × body"
                " (target ≤ 4.00 × body)%s\n",
                qint64(size / kMiB), runs, describe(w, "MiB", 1).c_str(), times, describe(c, "MiB", 1).c_str(),
                c.median / mib, times <= 4.0 ? "" : "  MISSED");
    const Spread p = spread(windowPainted);
    std::printf("replies %lld MiB extra peak memory with the first paint, for comparison: %s = %.2f × body\n",
                qint64(size / kMiB), describe(p, "MiB", 1).c_str(), p.median / mib);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    dropProxyEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], quint16(std::atoi(argv[3])), quint16(std::atoi(argv[4])), std::atoll(argv[5]));

    int runs = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(20, std::atoi(argv[i + 1]));
    }
    for (const qsizetype size : {1 * kMiB, 16 * kMiB}) {
        timeReplies(size, runs);
        measureMemory(size, runs);
    }
    return 0;
}
