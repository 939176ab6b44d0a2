// How long «Найти платы» takes over a /24 on two ports (508 addresses) when
// every address is silent (its SYNs dropped by an nftables rule inside the
// namespace, so that each waits out the 300 ms connect limit) and when
// every address refuses at once; from the window's click, among three
// boards, a listener that never answers and a server that is no board; and
// what a hostile host costs the scan. Only in a network namespace that has
// only loopback: anything else it refuses to scan.
#include "bench/common/Figures.h"
#include "link/BoardScan.h"
#include "link/LocalAddresses.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTabBar>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr quint32 kSilentNet = 127u << 24 | 0u << 16 | 1u << 8;   // 127.0.1.0/24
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
        nft = QStandardPaths::findExecutable(QStringLiteral("nft"),
                                             {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    if (nft.isEmpty())
        return false;
    return run(nft, {"add", "table", "ip", "korvane_bench"})
        && run(nft, {"add", "chain", "ip", "korvane_bench", "out", "{ type filter hook output priority 0; }"})
        && run(nft,
               {"add", "rule", "ip", "korvane_bench", "out", "ip", "daddr", "127.0.1.0/24", "tcp", "flags", "syn",
                "drop"});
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
    std::printf("%s (508 addresses, %d runs): %s (target ≤ %.0f ms)%s\n", name, runs, describe(s, "ms", 1).c_str(),
                target, s.max > target ? " MISSED" : "");
    std::fflush(stdout);
}

QByteArray record(const QByteArray &name)
{
    return R"({"variables": {}, "id": "1", "name": ")" + name + R"(", "connected": true})";
}

// From the click on «Найти платы» to its end, in the real window.
double windowScanMs()
{
    using Behaviour = TestHttpServer::Behaviour;
    std::vector<std::unique_ptr<TestHttpServer>> peers;
    peers.push_back(std::make_unique<TestHttpServer>("127.0.0.2"));
    const quint16 port = peers.front()->port();
    for (const char *address : {"127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"})
        peers.push_back(std::make_unique<TestHttpServer>(address, port));
    for (int i = 0; i < 3; ++i)
        peers[i]->setReply(200, record("board" + QByteArray::number(i)));
    peers[3]->setBehaviour(Behaviour::NeverAnswer);
    peers[4]->setReply(200, "<html>a router</html>");

    RunningWindow form;
    RunningWindow::retype(form.host, QStringLiteral("127.0.0.1"));
    RunningWindow::retype(form.portBox, QString::number(port));
    QTabBar *bar = form.tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(form.tabs->count() - 1).center());
    auto *find = form.find<QPushButton>(QStringLiteral("findBoards"));
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(find, Qt::LeftButton);
    while (!find->isEnabled())
        QTest::qWait(1);
    return clock.nsecsElapsed() / 1e6;
}

// One host's GET with the scan's limits.
double hostileMs(TestHttpServer &host)
{
    QElapsedTimer clock;
    clock.start();
    Http::get(QString::fromLatin1(host.baseUrl()) + u'/', BoardScan::options());
    return clock.nsecsElapsed() / 1e6;
}

void printMs(const char *name, int runs, const std::vector<double> &samples, double target)
{
    const Spread s = spread(samples);
    std::printf("%s (%d runs): %s (target ≤ %.0f ms)%s\n", name, runs, describe(s, "ms", 1).c_str(), target,
                s.max > target ? " MISSED" : "");
    std::fflush(stdout);
}

void hostileFigures()
{
    using namespace std::chrono_literals;
    TestHttpServer huge("127.0.0.7");
    huge.setHandler([](int fd, const TestHttpServer::Request &) {
        TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
        TestHttpServer::repeatUntilClosed(fd, QByteArray(64 * 1024, 'A'));
    });
    TestHttpServer drip("127.0.0.8");
    drip.setReply(200, QByteArray(1000, 'x'));
    drip.setBehaviour(TestHttpServer::Behaviour::Drip);
    drip.setDripInterval(100ms);
    std::vector<double> hugeMs, dripMs;
    for (int i = 0; i < 5; ++i) {
        hugeMs.push_back(hostileMs(huge));
        dripMs.push_back(hostileMs(drip));
    }
    printMs("a host sending an endless body, cut at 64 KiB", 5, hugeMs, 2000);
    printMs("a host dripping a byte every 100 ms, cut at 2 s", 5, dripMs, 2100);
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless told otherwise, as the other window benchmarks.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    std::vector<double> window;
    for (int i = 0; i < 5; ++i)
        window.push_back(windowScanMs());
    printMs("«Найти платы» in the window: three boards, one silent listener, one server that is no board", 5, window,
            5000);
    hostileFigures();
    return 0;
}
