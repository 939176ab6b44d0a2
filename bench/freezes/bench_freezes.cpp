// How long a request waits for each way a board (or its name server) can
// fail, while the window stays free to use: the wall time from one click to
// the request's end, at the window's own time-outs (5 s connect, 10 s without a byte, 60 s in all, 5 s for the
// probe's lookup), and whether the reply box kept its reply. Everything
// runs on 127.0.0.1; the name server cases need a network and mount
// namespace of their own and are left out where none can be had.
//   bench_freezes [--only NAME]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/Figures.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/SilentResolver.h"
#include "tests/support/TestHttpServer.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

using Handler = std::function<void(int fd, const TestHttpServer::Request &)>;

struct Fault {
    const char *name;
    Handler handler;
    bool namedHost = false; // the host box names a host only a silent name server knows
    bool probe = false;     // "Тест" rather than a GET
};

QList<Fault> faults()
{
    QByteArray manyLines = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 100000; ++i)
        manyLines += "X-Line-" + QByteArray::number(i) + ": x\r\n";
    return {
        {"endless body",
         [](int fd, const TestHttpServer::Request &) {
             if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
                 TestHttpServer::repeatUntilClosed(fd, QByteArray(qsizetype(64) * 1024, 's'));
         }},
        {"100 Continue storm",
         [](int fd, const TestHttpServer::Request &) {
             TestHttpServer::repeatUntilClosed(fd, "HTTP/1.1 100 Continue\r\n\r\n");
         }},
        {"100,000 header lines",
         [manyLines](int fd, const TestHttpServer::Request &) {
             TestHttpServer::writeAll(fd, manyLines);
             TestHttpServer::readUntilClosed(fd);
         }},
        {"head dribbled, a byte every 100 ms",
         [](int fd, const TestHttpServer::Request &) {
             if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\n"))
                 TestHttpServer::repeatUntilClosed(fd, "X", 100ms);
         }},
        {"redirect to a server that never answers",
         [](int fd, const TestHttpServer::Request &req) {
             if (req.target != "/silent")
                 TestHttpServer::writeAll(fd, "HTTP/1.1 302 Found\r\nLocation: /silent\r\nContent-Length: 0\r\n\r\n");
             TestHttpServer::readUntilClosed(fd);
         }},
        {"status line, then close",
         [](int fd, const TestHttpServer::Request &) { TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\n"); }},
        {"accepted, never answered",
         [](int fd, const TestHttpServer::Request &) { TestHttpServer::readUntilClosed(fd); }},
        {"4 body bytes, then silence",
         [](int fd, const TestHttpServer::Request &) {
             TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabcd");
             TestHttpServer::readUntilClosed(fd);
         }},
        {"name server never answers, GET", {}, true, false},
        {"name server never answers, \"Тест\"", {}, true, true},
    };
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

    for (const Fault &fault : faults()) {
        if (only && !std::strstr(fault.name, only))
            continue;
        std::optional<LoopbackOnly> ns;
        std::optional<SilentResolver> resolver;
        if (fault.namedHost) {
            ns.emplace(LoopbackOnly::Setup {});
            resolver.emplace();
            if (!ns->ready() || !resolver->ready()) {
                std::printf("failing board, %s: skipped (no namespace of our own)\n", fault.name);
                continue;
            }
        }
        TestHttpServer server;
        server.setHandler(fault.handler);
        RunningWindow form; // the window's own time-outs
        form.pointAt(server.port());
        if (fault.namedHost)
            RunningWindow::retype(form.host, QString::fromLatin1(kNameOnlyDnsKnows));
        form.reply->setText(QStringLiteral("kept"));
        QApplication::processEvents();

        const auto start = std::chrono::steady_clock::now();
        if (fault.probe)
            form.window->testLink();
        else
            form.window->sendPath("/digital/13");
        form.settle(120s);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const QString shown = form.reply->text();
        std::printf("failing board, %s: request ended after %.2f s; reply box %s\n", fault.name, s,
                    shown == QStringLiteral("kept")
                        ? "kept its reply"
                        : qPrintable(QStringLiteral("shows %1 characters").arg(shown.size())));
        std::fflush(stdout);
    }
    return 0;
}
