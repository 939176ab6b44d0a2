// How long «Найти платы» takes over a /24 on two ports (508 addresses) when
// every address is silent (its SYNs dropped by an nftables rule inside the
// namespace, so that each waits out the 300 ms connect limit) and when
// every address refuses at once. Only in a network namespace that has only
// loopback: anything else it refuses to scan.
#include "bench/common/Figures.h"
#include "link/BoardScan.h"
#include "link/LocalAddresses.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr quint32 kSilentNet = 127u << 24 | 0u << 16 | 1u << 8;  // 127.0.1.0/24
constexpr quint32 kRefusingNet = 127u << 24 | 0u << 16 | 2u << 8; // 127.0.2.0/24
constexpr double kSilentTargetMs = 5000;
constexpr double kRefusingTargetMs = 1000;

bool loopbackOnly()
{
    const QList<quint32> addresses = localIpv4Addresses();
    for (const quint32 address : addresses)
        if (address >> 24 != 127)
            return false;
    return true;
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The SYNs to the silent /24 go nowhere, as to hosts that are off.
bool dropSilentNet()
{
    // Not on an ordinary user's PATH on Debian.
    QString nft = QStandardPaths::findExecutable(QStringLiteral("nft"));
    if (nft.isEmpty())
        nft = QStandardPaths::findExecutable(QStringLiteral("nft"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (nft.isEmpty())
        return false;
    return run(nft, {"add", "table", "ip", "korvane_bench"})
           && run(nft, {"add", "chain", "ip", "korvane_bench", "out", "{ type filter hook output priority 0; }"})
           && run(nft, {"add", "rule", "ip", "korvane_bench", "out", "ip", "daddr", "127.0.1.0/24", "tcp", "flags", "syn", "drop"});
}

double scanMs(quint32 net)
{
    BoardScan scan;
    QEventLoop loop;
    QObject::connect(&scan, &BoardScan::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    scan.start(BoardScan::subnet(net | 1, {80, 8080}));
    loop.exec();
    return clock.nsecsElapsed() / 1e6;
}

void figure(const char *name, quint32 net, int runs, double target)
{
    std::vector<double> samples;
    for (int i = 0; i < runs; ++i)
        samples.push_back(scanMs(net));
    const Spread s = spread(samples);
    std::printf("%s (508 addresses, %d runs): %s (target ≤ %.0f ms)%s\n", name, runs, describe(s, "ms", 1).c_str(), target,
                s.max > target ? " MISSED" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    dropProxyEnvironment();
    if (!loopbackOnly()) {
        std::fprintf(stderr, "bench_scan: this network has more than loopback; run it as scripts/bench.sh does\n");
        return 1;
    }
    figure("scan of a /24 that refuses, ports 80 and 8080", kRefusingNet, 20, kRefusingTargetMs);
    if (dropSilentNet())
        figure("scan of a silent /24, ports 80 and 8080", kSilentNet, 5, kSilentTargetMs);
    else
        std::printf("scan of a silent /24: not measured (nft could not add its drop rule; Debian's nftables)\n");
    return 0;
}
