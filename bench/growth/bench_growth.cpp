// 10,000 requests in a row through the real main window's URL joiner, and
// 1,000 probes in a row of the real reachability probe, both to 127.0.0.1.
// For the first and the last hundred: time per call, open descriptors and
// RSS after each call. First, the peak RSS while a board streams without
// end, above the idle process: for the exchange alone and through the window.
//   bench_growth [--requests N] [--probes N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/Figures.h"
#include "bench/common/LocalServer.h"
#include "bench/common/ProcessStats.h"
#include "link/HttpExchange.h"
#include "link/LinkProbe.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr int kWindow = 100;

struct Sample {
    double ms;
    double fds;
    double rssMiB;
};

// Runs `call` `count` times, the loop's pending events handled between calls
// as the message loop would, untimed.
std::vector<Sample> repeat(int count, const std::function<void()> &call)
{
    // Filled up front: pages the samples first touch mid-run would show as growth.
    std::vector<Sample> samples(size_t(count), Sample {-1, -1, -1});
    for (int i = 0; i < count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        QApplication::processEvents();
        samples[size_t(i)] = {ms, double(ProcessStats::openFds()), double(ProcessStats::rssKiB()) / 1024.0};
    }
    return samples;
}

std::vector<double> column(const std::vector<Sample> &s, size_t from, double Sample::*field)
{
    std::vector<double> out;
    for (size_t i = from; i < from + kWindow && i < s.size(); ++i)
        out.push_back(s[i].*field);
    return out;
}

void report(const std::string &what, const std::vector<Sample> &s)
{
    const size_t last = s.size() - kWindow;
    printRatio(what + " time per call: last 100", spread(column(s, last, &Sample::ms)), "first 100",
               spread(column(s, 0, &Sample::ms)), "ms", 1.2, 3);
    printRatio(what + " open fds: last 100", spread(column(s, last, &Sample::fds)), "first 100",
               spread(column(s, 0, &Sample::fds)), "fds", 1.0, 0);
    printRatio(what + " RSS: last 100", spread(column(s, last, &Sample::rssMiB)), "first 100",
               spread(column(s, 0, &Sample::rssMiB)), "MiB", 1.05, 2);
}

// A board that sends body bytes until the client hangs up.
void streamWithoutEnd(int fd, const TestHttpServer::Request &)
{
    if (!TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
        return;
    const QByteArray piece(qsizetype(64) * 1024, 's');
    while (TestHttpServer::writeAll(fd, piece)) { }
}

// Peak RSS above the RSS just before `call`, in MiB.
double peakAbove(const std::function<void()> &call)
{
    QApplication::processEvents();
    // Freed pages that the allocator keeps would count as idle, and a later
    // body could reuse them unseen.
    ::malloc_trim(0);
    const long idle = ProcessStats::rssKiB();
    ProcessStats::resetPeakRss();
    call();
    return double(ProcessStats::peakRssKiB() - idle) / 1024.0;
}

void endlessBody()
{
    TestHttpServer server;
    server.setHandler(streamWithoutEnd);
    const QString url = QString::fromLatin1(server.baseUrl()) + "/";
    Http::get(url); // libcurl's own start-up, out of the figure
    Http::Result r;
    const double exchange = peakAbove([&] { r = Http::get(url); });
    std::printf("growth endless body, exchange alone: peak RSS %.1f MiB above idle (target ≤ 32), %lld bytes kept\n",
                exchange, qlonglong(r.body.size()));
    r = {};
    RunningWindow form;
    form.pointAt(server.port());
    const double window = peakAbove([&] {
        form.window->sendPath("/");
        form.settle();
    });
    std::printf("growth endless body, through the window: peak RSS %.1f MiB above idle (target ≤ 32), "
                "%lld characters in the reply box\n",
                window, qlonglong(form.reply->text().size()));
}

int option(int argc, char *argv[], const char *name, int fallback)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0)
            return std::max(2 * kWindow, std::atoi(argv[i + 1]));
    }
    return fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    const int requests = option(argc, argv, "--requests", 10000);
    const int probes = option(argc, argv, "--probes", 1000);
    dropProxyEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    endlessBody();
    {
        const QByteArray reply = R"({"return_value": 0, "id": "1", "name": "aRest", "connected": true})";
        LocalServer server(reply);
        RunningWindow form;
        form.pointAt(server.port());
        const std::vector<Sample> s = repeat(requests, [&] {
            form.window->sendPath("/digital/5");
            form.settle();
        });
        if (server.served() != requests || form.reply->text() != QString::fromLatin1(reply))
            std::fprintf(stderr, "bench_growth: %ld of %d requests were answered\n", server.served(), requests);
        report("growth " + std::to_string(requests) + " requests", s);
    }
    {
        const LinkProbe::Settings settings; // the window's: 1 byte, 1 ms
        const std::unique_ptr<IcmpEchoer> echoer = makeIcmpEchoer(settings.sockets);
        int answered = 0;
        const std::vector<Sample> s = repeat(probes, [&] {
            answered += LinkProbe::run(*echoer, QStringLiteral("127.0.0.1"), settings).answered() ? 1 : 0;
        });
        report("growth " + std::to_string(probes) + " probes", s);
        std::printf("growth %d probes: %d answered within 1 ms\n", probes, answered);
    }
    return 0;
}
