// The "График" page's store and plot at their limits: 16 values of 100,000
// samples each. The time to take one more sample (the reply read, kept, the
// next GET asked for), the time to draw the plot again, the memory above
// the idle window; then a 24-hour watch at 0.1 s on a simulated clock,
// whose memory must stay flat once the store is full.
//   bench_graph [--runs N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/Figures.h"
#include "bench/common/ProcessStats.h"
#include "pages/graph/GraphPlot.h"
#include "pages/graph/SampleStore.h"
#include "pages/graph/Watch.h"
#include "tests/support/RunningWindow.h"

#include <QApplication>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QStringList names()
{
    QStringList list;
    for (int v = 0; v < SampleStore::kMaxValues; ++v)
        list << QStringLiteral("value%1").arg(v);
    return list;
}

// A drifting value with now and then a text and a gap, as a board gives.
void addSample(SampleStore &store, int value, qint64 ms, qint64 n)
{
    if (n % 5000 == 17)
        store.addGap(value, ms);
    else if (n % 1000 == 3)
        store.addText(value, ms, QStringLiteral("нет датчика"));
    else
        store.addNumber(value, ms, 20 + 5 * std::sin(double(n) / 300 + value) + double(n % 7) * 0.01);
}

void fill(SampleStore &store, qint64 t0, int rounds)
{
    for (qint64 r = 0; r < rounds; ++r) {
        for (int v = 0; v < store.valueCount(); ++v)
            addSample(store, v, t0 + r * 100, r);
    }
}

double rssMiB()
{
    ::malloc_trim(0);
    return double(ProcessStats::rssKiB()) / 1024.0;
}

void limits(QWidget *window, int runs)
{
    const double idle = rssMiB();
    SampleStore store;
    store.reset(names());
    // The page's plot, at its size, on the window.
    auto *plot = new GraphPlot(window);
    plot->setGeometry(25, 323, 430, 237);
    plot->reset(names());
    plot->show();
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch() - qint64(SampleStore::kCapacity) * 100;
    fill(store, t0, SampleStore::kCapacity);
    plot->redraw(store);
    plot->repaint();
    QApplication::processEvents();
    const double full = rssMiB();

    // One more sample, as a reply brings it: read, kept, and the next GET asked for.
    Watch watch(&store);
    QObject requests;
    BoardRequest *pending = nullptr;
    watch.setSender([&](const QString &path) {
        pending
            = new BoardRequest(BoardRequest::Kind::Get, QStringLiteral("http://127.0.0.1:9") + path, path, &requests);
        return pending;
    });
    QList<Watch::Item> items;
    for (const QString &name : names())
        items.append({name, QStringLiteral("/") + name, name});
    watch.start(items, std::chrono::milliseconds(0));
    fill(store, t0, SampleStore::kCapacity); // start() emptied it
    int taken = 0;
    QObject::connect(&watch, &Watch::sampled, &watch, [&] { ++taken; });
    std::vector<double> adds;
    for (int i = 0; i < 16 * 1000; ++i) {
        Http::Result reply;
        reply.opened = true;
        reply.status = 200;
        const QString name = items[i % 16].name;
        reply.body = "{\"" + name.toLatin1() + "\": " + QByteArray::number(20 + i % 50 * 0.1)
            + ", \"id\": \"1\", \"name\": \"aRest\", \"connected\": true}\r\n";
        // Its reply makes the watch ask for the next sample, which sets pending again.
        BoardRequest *request = std::exchange(pending, nullptr);
        if (!request)
            break; // said below, as too few replies taken
        const auto start = Clock::now();
        request->finish(reply);
        adds.push_back(msSince(start));
        delete request;
        if (i % 16 == 15)
            QApplication::processEvents(); // the next round's timer
    }
    watch.stop();
    if (taken != int(adds.size()) || store.latestText(15) != QStringLiteral("24.9"))
        std::fprintf(stderr, "bench_graph: %d of %zu replies taken, the last %s\n", taken, adds.size(),
                     qPrintable(store.latestText(15)));
    const Spread add = spread(adds);
    std::printf("graph 16 x %d samples: adding a sample: %s (target ≤ 1 ms)%s\n", SampleStore::kCapacity,
                describe(add, "ms", 4).c_str(), add.max <= 1 ? "" : " MISSED");

    std::vector<double> paints;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        plot->redraw(store);
        plot->viewport()->repaint();
        paints.push_back(msSince(start));
    }
    const Spread paint = spread(paints);
    std::printf("graph 16 x %d samples: redraw and repaint of the plot: %s (target median ≤ 16 ms)%s\n",
                SampleStore::kCapacity, describe(paint, "ms").c_str(), paint.median <= 16 ? "" : " MISSED");
    std::printf("graph 16 x %d samples: RSS %.1f MiB above the idle window (target ≤ 64 MiB)%s\n",
                SampleStore::kCapacity, full - idle, full - idle <= 64 ? "" : " MISSED");
    delete plot;
}

// 24 hours at 0.1 s: 864,000 rounds of 16 values, the plot drawn again every
// simulated minute; RSS at each simulated hour.
void day(QWidget *window)
{
    SampleStore store;
    store.reset(names());
    auto *plot = new GraphPlot(window);
    plot->setGeometry(25, 323, 430, 237);
    plot->reset(names());
    plot->show();
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 kRoundsPerHour = 36'000;
    std::vector<double> hourly;
    const auto start = Clock::now();
    for (qint64 r = 0; r < 24 * kRoundsPerHour; ++r) {
        for (int v = 0; v < store.valueCount(); ++v)
            addSample(store, v, t0 + r * 100, r);
        if (r % 600 == 599) {
            plot->redraw(store);
            plot->repaint();
        }
        if (r % kRoundsPerHour == kRoundsPerHour - 1)
            hourly.push_back(rssMiB());
    }
    // Full from 2.8 hours on (100,000 samples at 0.1 s).
    double high = 0;
    for (size_t h = 3; h < hourly.size(); ++h)
        high = std::max(high, hourly[h]);
    const double ratio = high / hourly[2];
    std::printf(
        "graph 24 h at 0.1 s, simulated (%.0f s): RSS at 3 h %.1f MiB, at 24 h %.1f MiB, highest after 3 h %.1f MiB"
        " → %.3f × (target flat, ≤ 1.05 ×)%s\n",
        msSince(start) / 1000, hourly[2], hourly.back(), high, ratio, ratio <= 1.05 ? "" : " MISSED");
    std::printf("graph 24 h: %d samples kept of each value\n", store.sampleCount(0));
    delete plot;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 50;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(5, std::atoi(argv[i + 1]));
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    dropProxyEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RunningWindow form;
    QApplication::processEvents();
    limits(form.window, runs);
    day(form.window);
    return 0;
}
