/*
 * Exercises the blocking Http::get, and the name lookup, cancel and option helpers it is used
 * with, against loopback servers that misbehave in chosen ways. A typical test gives a server a
 * reply, behaviour or handler, runs one exchange with short limits, and checks the result: whether
 * a final head opened it, the status, the body, the reason for failure and often the time taken.
 * Small helpers hold back connections, cancel from a second thread, or keep a name lookup waiting.
 * libcurl is set up once before the tests and released after the last server.
 */
#include "link/Cancel.h"
#include "link/CurlGlobal.h"
#include "link/CurlOptions.h"
#include "link/HttpExchange.h"
#include "link/NameLookup.h"
#include "net/SocketApi.h"
#include "net/TcpListener.h"
#include "net/WakePipe.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/SilentResolver.h"
#include "tests/support/TestHttpServer.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

namespace {

// The limits differ so that the time taken tells which one fired: silence after connecting ends at
// about 1 s, a connect that hangs at 2 s, and a peer that keeps sending at 5 s.
Http::Options shortTimeouts()
{
    Http::Options o;
    o.connectTimeout = 2s;
    o.stallTimeout = 1s;
    o.totalTimeout = 5s;
    return o;
}

// The path is appended as it stands, with no encoding, so Http::get receives what a user would
// have typed. It has to begin with a slash.
QString url(const TestHttpServer &server, const char *path)
{
    return QString::fromLatin1(server.baseUrl()) + QString::fromUtf8(path);
}

using Handler = std::function<void(int fd, const TestHttpServer::Request &)>;

// With no Content-Length, the end of the body is the close of the connection, so the client cannot
// know beforehand how much will come.
const QByteArray kOpenEndedHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";

// Runs the call on the calling thread and returns its wall time. Callers store the result in a
// variable outside the lambda and check it afterwards, so that a failed check returns from the
// test itself.
qint64 elapsedMs(const std::function<void()> &call)
{
    QElapsedTimer clock;
    clock.start();
    call();
    return clock.elapsed();
}

// Reads a request head from `fd`; false when the peer goes first.
bool readRequest(int fd)
{
    QByteArray head;
    char chunk[4096];
    // The whole buffer is searched each time, because the blank line may be split between two
    // reads.
    while (!head.contains("\r\n\r\n")) {
        const auto n = ::recv(fd, chunk, sizeof chunk, 0);
        // Zero means the peer closed its side, a negative value an error; either way the head will
        // not become whole.
        if (n <= 0)
            return false;
        head.append(chunk, qsizetype(n));
    }
    return true;
}

// A listener on one loopback address that runs `handler` for each
// connection, one at a time, in a thread of its own; with `accepting` false
// it takes none, so that its queue fills and connects hang.
class RawServer
{
public:
    // With accepting false the socket listens but no thread runs, so connections stay in the
    // kernel's queue until start() is called. The backlog sets how few of them fill it.
    explicit RawServer(TcpListener::Loopback family, std::function<void(int fd)> handler = {}, bool accepting = true,
                       int backlog = 16)
        : m_listener(TcpListener::loopback(family, backlog))
        , m_handler(std::move(handler))
    {
        // Started from the constructor's body, when all members that serve() uses exist already.
        if (accepting)
            start();
    }
    // May be called once per server: assigning to a std::thread that is still joinable ends the
    // program.
    void start()
    {
        m_thread = std::thread([this] { serve(); });
    }
    // The wake comes before the join, since accept() would otherwise sit out its hour. It
    // interrupts the wait for a connection but not a handler that is running, so handlers have to
    // return by themselves. A server that was never started has no thread to join.
    ~RawServer()
    {
        m_wake.wake();
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_listener.port(); }
    int connections() const { return m_connections; }

private:
    void serve()
    {
        for (;;) {
            TcpListener::Accepted taken = m_listener.accept(std::chrono::hours(1), m_wake.readFd());
            // A wake, a time-out or an error all end the loop; there is no retry.
            if (taken.outcome != TcpListener::Accepted::Outcome::Connection)
                return;
            ++m_connections;
            // The handler borrows the descriptor, which taken owns until the end of this turn.
            // With no handler the connection is dropped right after it was accepted.
            if (m_handler)
                m_handler(taken.fd.get());
        }
    }

    TcpListener m_listener;
    std::function<void(int fd)> m_handler;
    WakePipe m_wake;
    std::atomic<int> m_connections {0};
    std::thread m_thread;
};

// Calls cancel() on `cancel` from another thread after `delay`.
class CancelLater
{
public:
    // The delay runs from construction, so this object is made just before the call it is to
    // interrupt. It keeps a reference, so the Cancel must outlive it.
    CancelLater(Cancel &cancel, std::chrono::milliseconds delay)
        : m_thread([&cancel, delay] {
            std::this_thread::sleep_for(delay);
            cancel.cancel();
        })
    { }
    // The join makes it certain that cancel() has been called once the enclosing block is left,
    // even if the exchange returned early. Tests that reset the Cancel afterwards depend on that.
    ~CancelLater() { m_thread.join(); }

private:
    std::thread m_thread;
};

// A name service that answers only when let go, counting its questions.
class GatedNames
{
public:
    // The lambda holds its own share of the state, so a lookup that is still blocked when the
    // GatedNames object goes away keeps a valid mutex and condition.
    NameResolver resolver()
    {
        return [state = m_state](const std::string &name) {
            std::unique_lock lock(state->mutex);
            state->asked.push_back(name);
            state->changed.notify_all();
            // The wait releases the mutex, so asked() and open() work while a question is held.
            // The gate stays open once opened, and later questions pass straight through.
            state->changed.wait(lock, [&] { return state->open; });
            // Whatever name is asked, the answer is 127.0.0.1.
            in_addr a {};
            a.s_addr = htonl(INADDR_LOOPBACK);
            return std::vector<IpAddress> {IpAddress::ipv4(a)};
        };
    }
    void open()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }
    // Returns a copy made under the lock, because the resolver may add a name from the lookup's
    // thread at any moment.
    std::vector<std::string> asked() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->asked;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        std::vector<std::string> asked;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(Http::Options)
Q_DECLARE_METATYPE(Http::Failure)

// Under AddressSanitizer, an allocation too large to make fails as it does
// without: malloc answers null, where the sanitizer would end the program.
extern "C" const char *__asan_default_options()
{
    // The sanitizer's runtime finds this function by its C name at start-up; in an ordinary build
    // nothing calls it. The test with the huge Content-Length needs the setting.
    return "allocator_may_return_null=1";
}

class HttpTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // As main makes it: libcurl set up once, before any thread.
        m_curl.emplace();
        QVERIFY(m_curl->ok() && CurlGlobal::ready());
        // Made here and not inside a test because one table of rows needs its address while the
        // rows are built, and the handler of that row redirects to it later.
        m_silent = std::make_unique<TestHttpServer>();
        m_silent->setBehaviour(Behaviour::NeverAnswer);
    }
    void cleanupTestCase()
    {
        // The server goes before libcurl's global state, the reverse of the order in which they
        // were made.
        m_silent.reset();
        m_curl.reset();
    }

    void encodesWhatCannotStandInARequestLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("plain") << "http://h:1/digital/4/1" << QByteArray("http://h:1/digital/4/1");
        QTest::newRow("space") << "http://h/a b" << QByteArray("http://h/a%20b");
        // The space after the colon is encoded as well, so nothing of the typed text can end the
        // request line.
        QTest::newRow("CR LF") << "http://h/a\r\nX: 1" << QByteArray("http://h/a%0D%0AX:%201");
        QTest::newRow("tab and DEL") << QStringLiteral("/\t\x7f") << QByteArray("/%09%7F");
        // И is U+0418, in UTF-8 the bytes D0 98, and К is U+041A, bytes D0 9A; each byte becomes
        // one %XX.
        QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("/ИК") << QByteArray("/%D0%98%D0%9A");
        // A percent sign is never encoded, not even before something that is no hex pair. Text
        // that is already encoded is therefore not encoded twice.
        QTest::newRow("percent and query go as typed")
            << "/irc?volume=%1&a=%zz%25" << QByteArray("/irc?volume=%1&a=%zz%25");
        // The two halves make 0x10000 + (0x3D << 10) + 0x200 = U+1F600, which is F0 9F 98 80 in
        // UTF-8. Encoding each half by itself would give six bytes that are not valid UTF-8.
        const QChar high(char16_t(0xD83D)), low(char16_t(0xDE00));
        QTest::newRow("a pair is one character") << QString("/") + high + low << QByteArray("/%F0%9F%98%80");
        // A box cut inside a pair leaves its first half at the end: half a
        // character, which goes with the rest that was cut.
        QTest::newRow("a high surrogate at the end is dropped") << QString("/a") + high << QByteArray("/a");
        // The dropping may leave nothing at all; the result is then empty and holds no replacement
        // character.
        QTest::newRow("only a high surrogate") << QString(high) << QByteArray();
        QTest::newRow("a lone high surrogate inside is U+FFFD")
            << QString("/") + high + "a" << QByteArray("/%EF%BF%BDa");
        // A cut leaves the first half of a pair behind, never the second, so this one is no
        // remnant of a cut and is replaced instead of dropped.
        QTest::newRow("a lone low surrogate at the end is U+FFFD") << QString("/") + low << QByteArray("/%EF%BF%BD");
    }
    void encodesWhatCannotStandInARequestLine()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        QCOMPARE(Http::requestLineUrl(typed), sent);
    }

    void sendsOneFreshGetWithOurHeaders()
    {
        TestHttpServer server;
        const Http::Result r = Http::get(url(server, "/digital/4/1"), shortTimeouts());
        QVERIFY(r.opened);
        // One call makes one request, with no probe before it and no retry after it.
        QCOMPARE(server.requestCount(), 1);
        const auto req = server.lastRequest();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(req.target, QByteArray("/digital/4/1"));
        QCOMPARE(req.header("User-Agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));
        QCOMPARE(req.header("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(req.header("Pragma"), QByteArray("no-cache"));
        QVERIFY(!req.hasHeader("Range"));
        QVERIFY(!req.hasHeader("Authorization"));

#ifndef _WIN32 // there libcurl is linked as usual
        // On Linux this file lists everything mapped into the process, so the library's file name
        // in it shows that the shared libcurl is the one loaded. It is read after an exchange,
        // when the library has been used.
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        QVERIFY(maps.readAll().contains("libcurl.so.4"));
#endif
    }

    void typedTextArrivesEncodedAndAddsNoHeader()
    {
        TestHttpServer server;
        // Sent raw, the first CR LF would start a header and the blank line would end the request,
        // with a second GET behind it. Encoded, everything stays in one target, which the request
        // count of 1 confirms.
        Http::get(url(server, "/a b\r\nX-Evil: 1\r\n\r\nGET /b"), shortTimeouts());
        QCOMPARE(server.requestCount(), 1);
        const auto req = server.lastRequest();
        QCOMPARE(req.target, QByteArray("/a%20b%0D%0AX-Evil:%201%0D%0A%0D%0AGET%20/b"));
        QVERIFY(!req.hasHeader("X-Evil"));
    }

    void anyStatusBodyIsTheReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("200") << 200 << QByteArray(R"({"return_value": 1})");
        QTest::newRow("404") << 404 << QByteArray("Not found");
        QTest::newRow("500") << 500 << QByteArray("oops");
        // Statuses that ask for credentials are treated like any other: the body is the reply, and
        // the request count shows that no second try follows.
        QTest::newRow("407 from a proxy") << 407 << QByteArray("who are you");
        QTest::newRow("401 is not answered") << 401 << QByteArray("log in");
        QTest::newRow("empty") << 200 << QByteArray();
        // The length is given explicitly because the constructor would otherwise stop at the NUL
        // and store two bytes.
        QTest::newRow("NUL inside") << 200 << QByteArray("ab\0cd", 5);
        QTest::newRow("3,000 bytes") << 200 << QByteArray(3000, 'x');
        QTest::newRow("1 MiB") << 200 << QByteArray(1 << 20, 'y');
    }
    void anyStatusBodyIsTheReply()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        server.setReply(status, body);
        const Http::Result r = Http::get(url(server, "/"), shortTimeouts());
        QVERIFY(r.opened);
        QCOMPARE(r.status, long(status));
        QCOMPARE(r.body, body);
        QCOMPARE(server.requestCount(), 1);
    }

    void followsRedirectsOverHttpOnly()
    {
        TestHttpServer server;
        QTemporaryFile secret;
        // The file exists and is readable, so a redirect to it that was followed would succeed and
        // bring its content into the body. A missing file could not tell refusal from failure.
        QVERIFY(secret.open());
        secret.write("secret");
        // Without the flush the text could still sit in this object's buffer, invisible to anyone
        // who opens the file by name.
        secret.flush();
        server.setHandler([&](int fd, const TestHttpServer::Request &req) {
            QByteArray location = req.target == "/file" ? "file://" + secret.fileName().toUtf8() : "/b";
            if (req.target == "/b")
                TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nb");
            else
                TestHttpServer::writeAll(fd,
                                         "HTTP/1.1 302 Found\r\nLocation: " + location
                                             + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        });
        Http::Result r = Http::get(url(server, "/a"), shortTimeouts());
        QVERIFY(r.opened);
        QCOMPARE(r.body, QByteArray("b"));

        // libcurl would not follow it: the redirect itself is the reply.
        r = Http::get(url(server, "/file"), shortTimeouts());
        QVERIFY(r.opened);
        QCOMPARE(r.status, 302L);
        QVERIFY(!r.body.contains("secret"));
        // The three are /a, /b and /file; the refused redirect adds none.
        QCOMPARE(server.requestCount(), 3);
    }

    void refusesOtherProtocols_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::newRow("file") << "file";
        QTest::newRow("FILE") << "FILE";
        QTest::newRow("ftp") << "ftp";
        QTest::newRow("dict") << "dict";
        QTest::newRow("gopher") << "gopher";
        QTest::newRow("none") << "";
    }
    void refusesOtherProtocols()
    {
        QFETCH(QString, scheme);
        // A real file with content gives the file scheme something to succeed on, so an empty
        // result means refusal and not a missing file.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("local file");
        file.flush();
        TestHttpServer server;
        const QString prefix = scheme.isEmpty() ? QString() : scheme + "://";
        // Each scheme is tried on a path that exists and on the address of a server that listens,
        // so either kind of access would leave a trace in the body or in the request count.
        for (const QString &target :
             {prefix + file.fileName(), prefix + "127.0.0.1:" + QString::number(server.port()) + "/"}) {
            const Http::Result r = Http::get(target, shortTimeouts());
            QVERIFY2(!r.opened, qPrintable(target));
            QVERIFY(r.body.isEmpty());
        }
        QCOMPARE(server.requestCount(), 0);
    }

    void failsWithoutAReply_data()
    {
        QTest::addColumn<QString>("target");
        // Nothing listens on this port, so the kernel refuses the connection at once.
        QTest::newRow("refused") << QString("http://127.0.0.1:%1/").arg(TestHttpServer::closedPort());
        QTest::newRow("letters for a port") << QString("http://127.0.0.1:abc/");
        QTest::newRow("bare path (no base URL yet)") << QString("/digital/4");
        QTest::newRow("empty host and port") << QString("http://:/");
        QTest::newRow("empty") << QString();
        QTest::newRow("port 0") << QString("http://127.0.0.1:0/");
        // Cut down to 16 bits, 65536 would become 0 and -1 would become 65535, a valid port. Both
        // have to fail as they are written.
        QTest::newRow("port 65536") << QString("http://127.0.0.1:65536/");
        QTest::newRow("port -1") << QString("http://127.0.0.1:-1/");
    }
    void failsWithoutAReply()
    {
        QFETCH(QString, target);
        const Http::Result r = Http::get(target, shortTimeouts());
        QVERIFY(!r.opened);
        QVERIFY(r.body.isEmpty());
    }

    // Each of these must come back within the time-outs, never hang.
    void faultyServers_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QByteArray>("body");
        // The server's reply in full, 16 bytes. The rows show that a failure after the head keeps
        // the bytes that came, while a failure before the final head leaves the body empty.
        const QByteArray full("0123456789abcdef");
        QTest::newRow("accepts, never answers") << Behaviour::NeverAnswer << false << QByteArray();
        QTest::newRow("headers then silence") << Behaviour::HeadersThenSilence << true << QByteArray();
        QTest::newRow("body cut short") << Behaviour::ShortBody << true << full;
        // The first 8 bytes arrive before the reset and are kept, and the exchange still counts as
        // opened.
        QTest::newRow("reset in mid-body") << Behaviour::ResetMidBody << true << full.left(8);
        QTest::newRow("redirect loop") << Behaviour::RedirectLoop << false << QByteArray();
        QTest::newRow("1 MiB header line") << Behaviour::HugeHeader << false << QByteArray();
    }
    void faultyServers()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(bool, opened);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        server.setReply(200, "0123456789abcdef");
        server.setBehaviour(behaviour);
        const Http::Result r = Http::get(url(server, "/x"), shortTimeouts());
        QCOMPARE(r.opened, opened);
        QCOMPARE(r.body, body);
        // The first request and ten redirects make eleven.
        QVERIFY(server.requestCount() <= 11); // at most 10 redirects followed
    }

    // A board that never stops sending: the first 16 MiB are the reply, and
    // reading ends there.
    void anEndlessBodyIsCutAtTheLimit()
    {
        TestHttpServer server;
        // The pieces are 64 KiB, so 256 of them make up the 16 MiB limit. The sending ends when
        // the client hangs up.
        server.setHandler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, kOpenEndedHead))
                TestHttpServer::repeatUntilClosed(fd, QByteArray(qsizetype(64) * 1024, 's'));
        });
        const Http::Result r = Http::get(url(server, "/"), shortTimeouts());
        QVERIFY(r.opened);
        QCOMPARE(r.body.size(), Http::kMaxBody);
        // Counting the letter shows that every byte kept is body, with no gap and nothing else
        // mixed in.
        QCOMPARE(r.body.count('s'), Http::kMaxBody);
        // A buffer that grows by doubling could end up with nearly twice the limit allocated. The
        // spare room may be 64 bytes at most.
        QVERIFY(r.body.capacity() <= Http::kMaxBody + 64);
    }

    // An allocation that fails on the way (here: a buffer for the length the
    // head announces, with no limit to stop it) fails this exchange only.
    void anAllocationFailureFailsTheExchangeOnly()
    {
        TestHttpServer server;
        server.setHandler([](int fd, const TestHttpServer::Request &) {
            // The length is 2 to the power 62: it fits a signed 64-bit size, so it passes as a
            // number, but no allocation of that size can succeed.
            TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 4611686018427387904\r\n\r\nabc");
            // Holding the connection open rules out an early close as the cause of the failure.
            TestHttpServer::readUntilClosed(fd);
        });
        Http::Options o = shortTimeouts();
        // With the ordinary limit the announced length would not decide the buffer's size, and the
        // allocation would not fail.
        o.maxBody = std::numeric_limits<qsizetype>::max();
        const Http::Result r = Http::get(url(server, "/"), o);
        QVERIFY(!r.opened);
        QVERIFY(r.body.isEmpty());
        QCOMPARE(r.failure, Http::Failure::OutOfMemory);

        // An empty handler puts the server back to its plain reply. The same process then
        // completes an exchange, so the failure left nothing broken behind.
        server.setHandler({});
        QVERIFY(Http::get(url(server, "/"), shortTimeouts()).opened);
    }

    // Only the end of the final response's head opens the exchange: what
    // fails before it is no reply at all, whatever came first.
    void onlyTheFinalHeadOpensTheExchange_data()
    {
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QByteArray>("body");
        // Builds a handler that sends fixed bytes and then either closes or, with thenWait, holds
        // the connection until the client leaves. The captures are copies because the rows run
        // after this function has returned.
        const auto answer = [](const QByteArray &bytes, bool thenWait = false) {
            return Handler([=](int fd, const TestHttpServer::Request &) {
                if (TestHttpServer::writeAll(fd, bytes) && thenWait)
                    TestHttpServer::readUntilClosed(fd);
            });
        };
        QTest::newRow("garbage, then close") << answer("garbage\r\n\r\n") << false << QByteArray();
        // Five bytes are announced and the head never ends, so the close leaves no response to
        // show. The rows further down that announce nothing and close early do count as replies.
        QTest::newRow("part of the head, then close")
            << answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n") << false << QByteArray();
        QTest::newRow("part of the head, then silence")
            << answer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", true) << false << QByteArray();
        QTest::newRow("100 Continue, then close") << answer("HTTP/1.1 100 Continue\r\n\r\n") << false << QByteArray();
        // Each interim response is whole and bytes never pause, so the stall limit alone could not
        // end this.
        QTest::newRow("100 Continue storm") << Handler([](int fd, const TestHttpServer::Request &) {
            TestHttpServer::repeatUntilClosed(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        }) << false << QByteArray();
        // The lines come to about 1.7 MB with no blank line after them, so the head cannot end
        // however long the client reads.
        QTest::newRow("100,000 header lines") << Handler([](int fd, const TestHttpServer::Request &) {
            QByteArray head = "HTTP/1.1 200 OK\r\n";
            for (int i = 0; i < 100000; ++i)
                head += "X-Line-" + QByteArray::number(i) + ": x\r\n";
            TestHttpServer::writeAll(fd, head);
            TestHttpServer::readUntilClosed(fd);
        }) << false << QByteArray();
        // A byte every 50 ms keeps clear of the 1 s stall limit, which leaves the 5 s total to end
        // it.
        QTest::newRow("head dribbled, never ended") << Handler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\n"))
                TestHttpServer::repeatUntilClosed(fd, "X", 50ms);
        }) << false << QByteArray();
        const QByteArray silent = m_silent->baseUrl() + "/x";
        // The 302 has a complete head, but it is being followed, so it is not the final one. The
        // silence at the new address therefore yields no reply.
        QTest::newRow("redirect to a server that never answers") << Handler([silent](int fd,
                                                                                     const TestHttpServer::Request &) {
            TestHttpServer::writeAll(
                fd, "HTTP/1.1 302 Found\r\nLocation: " + silent + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }) << false << QByteArray();
        QTest::newRow("redirect to the same server, which then falls silent")
            << Handler([](int fd, const TestHttpServer::Request &req) {
                   // If the client opens a new connection for /silent instead of reusing this one,
                   // the condition keeps that connection silent too.
                   if (req.target != "/silent")
                       TestHttpServer::writeAll(fd,
                                                "HTTP/1.1 302 Found\r\nLocation: /silent\r\nContent-Length: 0\r\n\r\n");
                   TestHttpServer::readUntilClosed(fd); // the redirect's request comes on this same connection
               })
            << false << QByteArray();

        // The 100 and the 103 are complete heads as well, yet neither may open the exchange or
        // supply its status and body.
        QTest::newRow("100 Continue, then the reply")
            << answer("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n"
                      "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
            << true << QByteArray("ok");
        QTest::newRow("head whole, body cut short")
            << answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc") << true << QByteArray("abc");
        QTest::newRow("head whole, then silence")
            << answer("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", true) << true << QByteArray();
        // The value is nothing but blanks and so counts as empty. The 302 is then an ordinary
        // final response with a body of 4 bytes.
        QTest::newRow("3xx without a place to go is the reply")
            << answer("HTTP/1.1 302 Found\r\nLocation:  \r\nContent-Length: 4\r\n\r\nhere") << true
            << QByteArray("here");
        // libcurl takes each of these as the final response, whole: so is it shown.
        QTest::newRow("a head that ends \\r\\r\\n")
            << answer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\r\n") << true << QByteArray();
        QTest::newRow("a head that ends \\r\\r\\n, then silence")
            << answer("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\r\n", true) << true << QByteArray();
        QTest::newRow("a Location of \\v is none")
            << answer("HTTP/1.1 302 Found\r\nLocation: \v\r\nContent-Length: 4\r\n\r\nhere") << true
            << QByteArray("here");
        QTest::newRow("a Location of \\f is none")
            << answer("HTTP/1.1 302 Found\r\nLocation:\f\r\nContent-Length: 4\r\n\r\nhere") << true
            << QByteArray("here");
        // Any target other than exactly /b gets the redirect again, so a body of b proves that the
        // \v and \f were dropped on both sides of the path.
        QTest::newRow("a Location's leading \\v is space") << Handler([](int fd, const TestHttpServer::Request &req) {
            TestHttpServer::writeAll(fd,
                                     req.target == "/b" ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb")
                                                        : QByteArray("HTTP/1.1 302 Found\r\nLocation: \v\f/b\v\r\n"
                                                                     "Content-Length: 0\r\nConnection: close\r\n\r\n"));
        }) << true << QByteArray("b");
        QTest::newRow("a redirect to ftp is not followed")
            << answer("HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 4\r\n\r\nhere") << true
            << QByteArray("here");
        // The bracket of the IPv6 address is never closed, so there is no host to go to and the
        // 302 itself is shown.
        QTest::newRow("a redirect to a malformed URL is not followed")
            << answer("HTTP/1.1 302 Found\r\nLocation: http://[::1:80/\r\nContent-Length: 4\r\n\r\nhere") << true
            << QByteArray("here");
        // Nothing is announced here, unlike in the row above that promises 5 bytes, so the close
        // leaves no part of a body missing.
        QTest::newRow("a head closed without its blank line")
            << answer("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n") << true << QByteArray();
        QTest::newRow("the status line alone, then close") << answer("HTTP/1.1 200 OK\r\n") << true << QByteArray();
        // The first Location holds a tab and counts as empty, the second has another spelling of
        // the header name, and the third must lose. Going to /c would bring the redirect again and
        // never the body b.
        QTest::newRow("the first Location with a value counts") << Handler([](int fd,
                                                                              const TestHttpServer::Request &req) {
            TestHttpServer::writeAll(
                fd,
                req.target == "/b" ? QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nb")
                                   : QByteArray("HTTP/1.1 302 Found\r\nLocation: \t\r\nLOCATION: /b\r\n"
                                                "Location: /c\r\nContent-Length: 5\r\nConnection: close\r\n\r\nmoved"));
        }) << true << QByteArray("b");
        // The redirect has a body of its own. It must not remain in the result when the final
        // response brings none.
        QTest::newRow("an empty body after a redirect") << Handler([](int fd, const TestHttpServer::Request &req) {
            TestHttpServer::writeAll(fd,
                                     req.target == "/b" ? QByteArray("HTTP/1.1 204 No Content\r\n\r\n")
                                                        : QByteArray("HTTP/1.1 301 Moved\r\nlocation: /b\r\n"
                                                                     "Content-Length: 5\r\n\r\nmoved"));
        }) << true << QByteArray();
    }
    void onlyTheFinalHeadOpensTheExchange()
    {
        QFETCH(Handler, handler);
        QFETCH(bool, opened);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        server.setHandler(handler);
        Http::Result r;
        // The time is measured because several of these handlers would go on for ever; each row
        // has to end by a limit or by a verdict on the bytes received.
        const qint64 ms = elapsedMs([&] { r = Http::get(url(server, "/x"), shortTimeouts()); });
        QCOMPARE(r.opened, opened);
        QCOMPARE(r.body, body);
        QVERIFY2(ms < 8000, qPrintable(QString::number(ms))); // the 5 s total, and some
    }

    // "Without progress" means without a byte: a slow body that keeps coming
    // is read to its end, and a body that stops is given up the stall time
    // after its last byte, not after some average.
    void theStallTimeCountsFromTheLastByte()
    {
        TestHttpServer server;
        server.setReply(200, "0123456789");
        server.setBehaviour(Behaviour::Drip);
        // Ten bytes have nine gaps of 300 ms, 2.7 s in all. Each gap is below the 1 s stall limit
        // although the sum is well above it.
        server.setDripInterval(300ms);
        Http::Options o = shortTimeouts();
        // Raised so that the stall limit is the only one that can end the exchanges that follow.
        o.totalTimeout = 20s;
        Http::Result r = Http::get(url(server, "/"), o); // 2.7 s in all, past the 1 s stall time
        QVERIFY(r.opened);
        QCOMPARE(r.body, QByteArray("0123456789"));
        QCOMPARE(r.code, int(CURLE_OK));

        server.setHandler([](int fd, const TestHttpServer::Request &) {
            TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabcd");
            TestHttpServer::readUntilClosed(fd);
        });
        const qint64 ms = elapsedMs([&] { r = Http::get(url(server, "/"), o); });
        QVERIFY(r.opened);
        QCOMPARE(r.body, QByteArray("abcd"));
        QCOMPARE(r.failure, Http::Failure::Stalled);
        // The lower bound leaves 100 ms for timer slack below the 1 s limit. The upper one stays
        // far from the 20 s total, so the total cannot be what ended it.
        QVERIFY2(ms >= 900 && ms < 5000, qPrintable(QString::number(ms)));

#ifdef _WIN32
        // Windows counts a connection's bytes (SIO_TCP_INFO); Wine does not.
        if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
            QSKIP("Wine does not count a connection's bytes for a head line not yet whole");
#endif
        // A head that comes a byte at a time, never a whole line, progresses
        // too: only the total time-out ends it.
        server.setHandler([](int fd, const TestHttpServer::Request &) {
            // The header line is left unfinished. libcurl hands header data over in whole lines,
            // so progress has to be seen from the bytes on the connection and not from what the
            // callbacks deliver.
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nX-Slow: "))
                TestHttpServer::repeatUntilClosed(fd, "x", 300ms);
        });
        // Lowered so that this last part ends soon. At a byte every 300 ms the 1 s stall limit
        // never falls due, and the total has to fire.
        o.totalTimeout = 3s;
        const qint64 total = elapsedMs([&] { r = Http::get(url(server, "/"), o); });
        QVERIFY(!r.opened);
        QCOMPARE(r.failure, Http::Failure::TotalTimeout);
        QVERIFY2(total >= 2900 && total < 6000, qPrintable(QString::number(total)));
    }

    // A name server that never answers holds the exchange no longer than the
    // connect limit, also when a redirect leads to the name.
    void aLookupThatNeverEndsCountsTowardTheConnectLimit()
    {
        ENTER_LOOPBACK_ONLY();
        ENTER_SILENT_RESOLVER();
        TestHttpServer server;
        const QByteArray named = QByteArray("http://") + kNameOnlyDnsKnows + "/";
        server.setHandler([&](int fd, const TestHttpServer::Request &) {
            // No Connection: close is sent and none is needed: the name in the Location leads to a
            // lookup that gets no answer.
            TestHttpServer::writeAll(fd, "HTTP/1.1 302 Found\r\nLocation: " + named + "\r\nContent-Length: 0\r\n\r\n");
        });
        // A lookup of their own, so that the one left running here holds up
        // no other test's.
        NameLookup names([](const std::string &name) { return systemAddresses(name, AF_UNSPEC); });
        Http::Options o = shortTimeouts();
        // Connect is set below stall, 1 s against 3 s, so an end before 3 s can only be the
        // connect limit's doing.
        o.connectTimeout = 1s;
        o.stallTimeout = 3s;
        // The options hold a plain pointer, so the lookup object has to live as long as the
        // exchange that uses it.
        o.names = &names;
        // The second takes the answer of the first, still running.
        for (const QString &target : {QString::fromLatin1(named), url(server, "/")}) {
            Http::Result r;
            const qint64 ms = elapsedMs([&] { r = Http::get(target, o); });
            QVERIFY(!r.opened);
            QCOMPARE(r.failure, Http::Failure::ConnectTimeout);
            QVERIFY2(ms >= 900 && ms < 3000, qPrintable(target + ": " + QString::number(ms)));
        }
    }

    // Whatever the exchange waits on, a cancel from another thread ends it
    // at once, with no reply.
    void aCancelEndsAnyWaitAtOnce_data()
    {
        QTest::addColumn<Handler>("handler");
        QTest::newRow("a silent board") << Handler(
            [](int fd, const TestHttpServer::Request &) { TestHttpServer::readUntilClosed(fd); });
        QTest::newRow("a dribbling head") << Handler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\n"))
                TestHttpServer::repeatUntilClosed(fd, "X", 100ms);
        });
        QTest::newRow("a dribbling body") << Handler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"))
                TestHttpServer::repeatUntilClosed(fd, "b", 100ms);
        });
    }
    void aCancelEndsAnyWaitAtOnce()
    {
        QFETCH(Handler, handler);
        TestHttpServer server;
        server.setHandler(handler);
        Http::Cancel cancel;
        Http::Result r;
        qint64 ms = 0;
        {
            // Stands in a block of its own, so that the cancelling thread is joined before the
            // result is checked and before the Cancel is used again.
            const CancelLater later(cancel, 300ms);
            // The default limits are used on purpose: all of them lie beyond the 3 s bound, so a
            // quick return can come only from the cancel.
            ms = elapsedMs([&] { r = Http::get(url(server, "/"), {}, &cancel); });
        }
        QCOMPARE(r.failure, Http::Failure::Cancelled);
        // The dribbling body had its head whole before the cancel, and it too is reported as not
        // opened and without the bytes that came.
        QVERIFY(!r.opened);
        QVERIFY(r.body.isEmpty());
        QVERIFY2(ms >= 250 && ms < 3000, qPrintable(QString::number(ms))); // the limits are 5, 10 and 60 s

        // It stays cancelled: the next exchange sends nothing.
        server.clear();
        r = Http::get(url(server, "/"), {}, &cancel);
        QCOMPARE(r.failure, Http::Failure::Cancelled);
        QCOMPARE(server.requestCount(), 0);
        // Only reset() makes the Cancel usable again. The thread that cancels was joined above, so
        // no late cancel() can undo this.
        cancel.reset();
        server.setHandler({});
        QVERIFY(Http::get(url(server, "/"), {}, &cancel).opened);
    }

    // A connection that is never taken: the listener's queue is full.
    void aCancelEndsAConnectAtOnce()
    {
#ifdef _WIN32
        QSKIP("a full queue refuses at once on Windows");
#endif
        // Nobody accepts, and a backlog of 0 leaves room for a single waiting connection.
        RawServer server(TcpListener::Loopback::V4, {}, false, 0);
        // Takes that one place. Linux then ignores further attempts to connect instead of refusing
        // them, which is the hang this test needs.
        const UniqueFd filler = TcpListener::connectLoopback(server.port());
        QVERIFY(filler.valid());
        const QString target = QStringLiteral("http://127.0.0.1:%1/").arg(server.port());
        Http::Options o = shortTimeouts();
        o.connectTimeout = 1s;
        o.stallTimeout = 3s;
        // A first run without a cancel proves that the connect really hangs: it ends by the 1 s
        // connect limit and is not refused.
        Http::Result r = Http::get(target, o);
        QCOMPARE(r.failure, Http::Failure::ConnectTimeout);

        Http::Cancel cancel;
        qint64 ms = 0;
        {
            const CancelLater later(cancel, 300ms);
            // With the default limits the connect would hang for 5 s, so an end before 3 s is due
            // to the cancel.
            ms = elapsedMs([&] { r = Http::get(target, {}, &cancel); });
        }
        QCOMPARE(r.failure, Http::Failure::Cancelled);
        QVERIFY2(ms >= 250 && ms < 3000, qPrintable(QString::number(ms)));
    }

    // A name server that never answers: the cancel ends the wait for the
    // lookup, which goes on alone.
    void aCancelEndsALookupAtOnce()
    {
        ENTER_LOOPBACK_ONLY();
        ENTER_SILENT_RESOLVER();
        NameLookup names([](const std::string &name) { return systemAddresses(name, AF_UNSPEC); });
        Http::Options o;
        o.names = &names;
        Http::Cancel cancel;
        Http::Result r;
        qint64 ms = 0;
        {
            const CancelLater later(cancel, 300ms);
            ms = elapsedMs([&] { r = Http::get(QString("http://%1/").arg(kNameOnlyDnsKnows), o, &cancel); });
        }
        QCOMPARE(r.failure, Http::Failure::Cancelled);
        QVERIFY2(ms >= 250 && ms < 3000, qPrintable(QString::number(ms)));
        // The exchange has returned, yet the lookup is still running: the cancel ends the waiting
        // and not the system call underneath.
        QVERIFY(names.busy());
    }

    // At most one lookup runs: a second for the same name takes its answer,
    // one for another name waits for it to end, within its own limit.
    void oneLookupAtATime()
    {
        GatedNames gate;
        NameLookup names(gate.resolver());
        // The gate is shut, so the caller gives up after 100 ms while the lookup itself goes on.
        // That is why busy() is true next.
        NameLookup::Answer a = names.find("board.test", 100ms);
        QCOMPARE(a.outcome, NameLookup::Outcome::TimedOut);
        QVERIFY(names.busy());
        // Another name has to wait for the running lookup, and its own 100 ms run out first.
        a = names.find("other.test", 100ms);
        QCOMPARE(a.outcome, NameLookup::Outcome::TimedOut);
        QCOMPARE(gate.asked(), std::vector<std::string> {"board.test"}); // the other was never asked

        Cancel cancel;
        qint64 ms = 0;
        {
            const CancelLater later(cancel, 200ms);
            // Cancelled after 200 ms of a possible 10 s, while it is still queued behind the
            // lookup of board.test.
            ms = elapsedMs([&] { a = names.find("other.test", 10s, &cancel); });
        }
        QCOMPARE(a.outcome, NameLookup::Outcome::Cancelled);
        QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));

        // No check stands between making this thread and joining it. A failed check returns, and
        // destroying a thread that was not joined ends the program.
        std::thread opener([&] {
            std::this_thread::sleep_for(200ms);
            gate.open();
        });
        a = names.find("board.test", 10s); // joins the one under way
        opener.join();
        QCOMPARE(a.outcome, NameLookup::Outcome::Found);
        QCOMPARE(a.addresses.size(), size_t(1));
        // Still one question, although board.test was looked for twice: the second call took the
        // answer of the first.
        QCOMPARE(gate.asked().size(), size_t(1));
        // The answer can reach the caller a moment before the lookup is marked as ended, so this
        // waits instead of checking once.
        QTRY_VERIFY(!names.busy());
        // The gate is open now, so this name is asked for at last and becomes the second question.
        QCOMPARE(names.find("other.test", 10s).outcome, NameLookup::Outcome::Found);
        QCOMPARE(gate.asked().size(), size_t(2));
    }

    // Why there was no reply, or what cut it short, as the log tells it.
    void theResultSaysWhy_data()
    {
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<QString>("target"); // empty: the server's "/"
        QTest::addColumn<Http::Failure>("failure");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<long>("status");
        QTest::addColumn<QString>("words");
        // An empty handler leaves the server on its plain reply of status 200.
        const Handler none;
        const QString refused = QString("http://127.0.0.1:%1/").arg(TestHttpServer::closedPort());
        QTest::newRow("whole") << none << QString() << Http::Failure::None << true << 200L << QString();
        QTest::newRow("404 is a reply") << Handler([](int fd, const TestHttpServer::Request &) {
            TestHttpServer::writeAll(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\nConnection: close\r\n\r\nno");
        }) << QString() << Http::Failure::None
                                        << true << 404L << QString();
        QTest::newRow("refused") << none << refused << Http::Failure::Refused << false << 0L << "соединение отклонено";
        QTest::newRow("not http") << none << "ftp://127.0.0.1/" << Http::Failure::BadUrl << false << 0L
                                  << "не отправлен: адрес не http:// и не https://";
        QTest::newRow("silent") << Handler(
            [](int fd, const TestHttpServer::Request &) { TestHttpServer::readUntilClosed(fd); })
                                << QString() << Http::Failure::Stalled << false << 0L << "нет данных 1 с";
        // Opened and failed at once: the head was whole, so there is a status and a body, while
        // the failure tells why the body is short.
        QTest::newRow("body stops") << Handler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab"))
                TestHttpServer::readUntilClosed(fd);
        }) << QString() << Http::Failure::Stalled
                                    << true << 200L << "нет данных 1 с";
        // A byte every 100 ms avoids the stall limit. The 3 s in the words come from the total
        // limit the test sets, not from shortTimeouts().
        QTest::newRow("total") << Handler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"))
                TestHttpServer::repeatUntilClosed(fd, "d", 100ms);
        }) << QString() << Http::Failure::TotalTimeout
                               << true << 200L << "превышено время 3 с";
        QTest::newRow("garbage") << Handler(
            [](int fd, const TestHttpServer::Request &) { TestHttpServer::writeAll(fd, "garbage\r\n\r\n"); })
                                 << QString() << Http::Failure::Protocol << false << 0L << "ошибка протокола";
        QTest::newRow("body shorter than announced") << Handler([](int fd, const TestHttpServer::Request &) {
            TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\nab");
        }) << QString() << Http::Failure::Protocol << true
                                                     << 200L << "ошибка протокола";
        // The status stays 302, that of the last head received, although no final response ever
        // opened the exchange.
        QTest::newRow("redirect loop") << Handler([](int fd, const TestHttpServer::Request &) {
            TestHttpServer::writeAll(
                fd, "HTTP/1.1 302 Found\r\nLocation: /\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }) << QString() << Http::Failure::Protocol
                                       << false << 302L << "ошибка протокола";
    }
    void theResultSaysWhy()
    {
        QFETCH(Handler, handler);
        QFETCH(QString, target);
        QFETCH(Http::Failure, failure);
        QFETCH(bool, opened);
        QFETCH(long, status);
        QFETCH(QString, words);
        TestHttpServer server;
        server.setHandler(handler);
        Http::Options o = shortTimeouts();
        o.totalTimeout = 3s;
        // The rows for a refused port and a wrong scheme bring their own address; the server made
        // above is then left unused.
        const Http::Result r = Http::get(target.isEmpty() ? url(server, "/") : target, o);
        QCOMPARE(r.failure, failure);
        QCOMPARE(r.opened, opened);
        QCOMPARE(r.status, status);
        // The options go in as well, because the words name the limit that was in force: 1 s for a
        // stall here, where the default would read 10 s.
        QCOMPARE(Http::failureText(r.failure, o), words);
        QCOMPARE(r.bodyBytes, r.body.size());
        QVERIFY(!r.cutAtLimit);
        QVERIFY(r.elapsed >= 0ms && r.elapsed < 8s);
    }

    void theWordsForTheLog()
    {
        // Called without options, the words state the default limits of 5 s, 10 s and 60 s.
        QCOMPARE(Http::failureText(Http::Failure::ConnectTimeout), QString("нет соединения за 5 с"));
        QCOMPARE(Http::failureText(Http::Failure::Stalled), QString("нет данных 10 с"));
        QCOMPARE(Http::failureText(Http::Failure::TotalTimeout), QString("превышено время 60 с"));
        QCOMPARE(Http::failureText(Http::Failure::NameNotFound), QString("имя не найдено"));
        QCOMPARE(Http::failureText(Http::Failure::Cancelled), QString("отменено"));
        QCOMPARE(Http::failureText(Http::Failure::OutOfMemory), QString("не хватило памяти"));
        QCOMPARE(Http::failureText(Http::Failure::None), QString());
        QCOMPARE(Http::cutText(), QString("ответ обрезан на 16 МиБ"));
        Http::Options o;
        // A limit that is not a whole number of MiB is given in bytes.
        o.maxBody = 1000;
        QCOMPARE(Http::cutText(o), QString("ответ обрезан на 1000 байт"));
    }

    // Names: one that has no address, one that never comes.
    void aNameWithoutAReply()
    {
        ENTER_LOOPBACK_ONLY(); // no name server can be reached from here
        // The invalid top-level domain is reserved and never has an address. The failure must be
        // named as an unknown name and not as a time-out.
        Http::Result r = Http::get(QStringLiteral("http://nosuch.invalid/"), shortTimeouts());
        QCOMPARE(r.failure, Http::Failure::NameNotFound);
        QCOMPARE(Http::failureText(r.failure), QString("имя не найдено"));
    }

    // The stall limit falls due when it is due, not at the next tick of a
    // one-second clock.
    void theStallLimitIsKeptToTheMillisecond()
    {
        TestHttpServer server;
        server.setHandler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab"))
                TestHttpServer::readUntilClosed(fd);
        });
        Http::Options o = shortTimeouts();
        // Shorter than a second on purpose, so that a check made once a second would miss it by
        // far.
        o.stallTimeout = 300ms;
        Http::Result r;
        const qint64 ms = elapsedMs([&] { r = Http::get(url(server, "/"), o); });
        QCOMPARE(r.failure, Http::Failure::Stalled);
        QCOMPARE(r.body, QByteArray("ab"));
        // Checked once a second, it would end at 1 s or later.
        QVERIFY2(ms >= 290 && ms < 900, qPrintable(QString::number(ms)));
    }

    // A name of two addresses, ::1 first. The board on ::1 takes the
    // connection only after a second (its queue is full until then), so
    // libcurl meanwhile tries 127.0.0.1 too, which refuses: the last socket
    // made is not the connection. The head then comes a byte at a time, each
    // within the stall limit but no line whole within it: only the bytes of
    // the connection that was made show that it lives.
    void theStallLimitWatchesTheConnectionMade()
    {
#ifdef _WIN32
        QSKIP("a full queue refuses at once on Windows");
#endif
        // Tells the filler's connection from the real one. It is set before the board starts
        // accepting; the first connection taken clears it and is dropped, and the next one gets
        // the reply.
        std::atomic<bool> filled {false};
        // Held in an optional so that it can be built inside the try block, where a machine
        // without IPv6 throws, and still be used after it.
        std::optional<RawServer> board;
        UniqueFd filler;
        try {
            board.emplace(
                TcpListener::Loopback::V6,
                [&](int fd) {
                    if (!filled.exchange(false)) {
                        if (!readRequest(fd))
                            return;
                        const QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
                        // The status line is 17 bytes, so at 300 ms a byte it becomes whole after
                        // 4.8 s, more than twice the 2 s stall limit. Twenty bytes take 6 s, and
                        // the rest goes out in one piece.
                        for (qsizetype i = 0; i < 20; ++i) {
                            if (!TestHttpServer::writeAll(fd, reply.mid(i, 1)))
                                return;
                            std::this_thread::sleep_for(300ms);
                        }
                        TestHttpServer::writeAll(fd, reply.mid(20));
                        ::shutdown(fd, SHUT_WR);
                        TestHttpServer::readUntilClosed(fd, 2s);
                        return;
                    }
                    // The filler: its place in the queue held the board's first SYN back.
                },
                false, 0);
        } catch (const std::system_error &) {
            QSKIP("no IPv6 loopback here");
        }
        if (TcpListener::connectLoopback(board->port()).valid())
            QSKIP("something listens on 127.0.0.1 at the board's port");
        // Fills the queue of the IPv6 listener before the exchange starts, so libcurl's first
        // attempt there goes unanswered.
        filler = TcpListener::connectLoopback(board->port(), TcpListener::Loopback::V6);
        QVERIFY(filler.valid());
        filled = true;
        // The board starts taking connections only once libcurl has tried both.
        std::thread starter([&] {
            // By default libcurl tries the other address family after 200 ms, so at 400 ms both
            // attempts have been made. The ignored attempt on ::1 is repeated by the kernel after
            // about a second and then finds room.
            std::this_thread::sleep_for(400ms);
            board->start();
        });

        NameLookup names([](const std::string &) {
            in_addr v4 {};
            v4.s_addr = htonl(INADDR_LOOPBACK);
            return std::vector<IpAddress> {IpAddress::ipv6(in6addr_loopback), IpAddress::ipv4(v4)};
        });
        Http::Options o = shortTimeouts();
        o.stallTimeout = 2s; // no head line comes whole within 2 s; the head takes 6 s in all
        o.totalTimeout = 20s;
        o.names = &names;
        const Http::Result r = Http::get(QStringLiteral("http://board.test:%1/").arg(board->port()), o);
        // Joined before the checks, since a failed one would return while the thread still uses
        // board.
        starter.join();
        QCOMPARE(r.failure, Http::Failure::None);
        QVERIFY(r.opened);
        QCOMPARE(r.body, QByteArray("ok"));
    }

#ifndef _WIN32
    // A proxy named in the environment, as libcurl reads it: its name is
    // looked up here when libcurl asks for it, the board's never (only the
    // proxy knows it), and libcurl looks up nothing itself.
    void anEnvironmentProxysNameIsLookedUpHere()
    {
        TestHttpServer proxy;
        proxy.setReply(200, "via proxy");
        std::vector<std::string> asked;
        std::mutex mutex;
        NameLookup names([&](const std::string &name) {
            // The resolver runs on the lookup's thread, so the list is guarded.
            const std::lock_guard lock(mutex);
            asked.push_back(name);
            in_addr v4 {};
            v4.s_addr = htonl(INADDR_LOOPBACK);
            // Any name but the proxy's has no address. Should the board's name be asked for, the
            // list would show it and the last comparison would fail.
            return name == "proxy.test" ? std::vector<IpAddress> {IpAddress::ipv4(v4)} : std::vector<IpAddress> {};
        });
        Http::Options o = shortTimeouts();
        o.names = &names;
        const QByteArray setting = "http://proxy.test:" + QByteArray::number(proxy.port());
        qputenv("http_proxy", setting);
        const Http::Result r = Http::get(QStringLiteral("http://board.invalid:8080/digital/4"), o);
        // Unset before the first check, so that a failure cannot leave later tests going through a
        // proxy that no longer exists.
        qunsetenv("http_proxy");
        QVERIFY(r.opened);
        QCOMPARE(r.body, QByteArray("via proxy"));
        // A request to a proxy carries the whole URL, which shows that the board's name was passed
        // on and not resolved.
        QCOMPARE(proxy.lastRequest().target, QByteArray("http://board.invalid:8080/digital/4"));
        QCOMPARE(asked, std::vector<std::string> {"proxy.test"});
    }
#endif

    // The path goes as typed, "/../" and "/./" included, also where a
    // redirect leads.
    void thePathGoesAsTyped()
    {
        TestHttpServer server;
        server.setHandler([](int fd, const TestHttpServer::Request &req) {
            // With its dots resolved, /r/../x/./y would be /x/y. That does not start with /r/ and
            // would be redirected again, so the body r depends on the path being left alone.
            if (req.target.startsWith("/r/"))
                TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nr");
            else
                TestHttpServer::writeAll(fd,
                                         "HTTP/1.1 302 Found\r\nLocation: /r/../x/./y\r\nContent-Length: 0\r\n"
                                         "Connection: close\r\n\r\n");
        });
        // Resolved in the usual way this path would shrink to /b/.
        const Http::Result r = Http::get(url(server, "/a/../b/./c/.."), shortTimeouts());
        QVERIFY(r.opened);
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.requests().at(0).target, QByteArray("/a/../b/./c/.."));
        QCOMPARE(server.requests().at(1).target, QByteArray("/r/../x/./y"));
    }

    // Reading stops at the body limit: what the board could send before the
    // exchange hung up is the limit and what the sockets' buffers hold.
    void readingStopsAtTheLimit_data()
    {
        QTest::addColumn<qsizetype>("limit");
        QTest::newRow("16 MiB") << Http::kMaxBody;
        // No multiple of the 64 KiB pieces the server sends: the limit falls inside the second
        // piece, so a piece has to be cut in two.
        QTest::newRow("100,000 bytes") << qsizetype(100000);
    }
    void readingStopsAtTheLimit()
    {
        QFETCH(qsizetype, limit);
        TestHttpServer server;
        // Atomic because the server's thread adds to it while the test reads it.
        std::atomic<qint64> sent {0};
        server.setHandler([&](int fd, const TestHttpServer::Request &) {
            if (!TestHttpServer::writeAll(fd, kOpenEndedHead))
                return;
            const QByteArray piece(qsizetype(64) * 1024, 's');
            // Goes on until the client hangs up and the write fails. A piece counts as sent once
            // the kernel has taken it, which is why the total may exceed what the client read.
            while (TestHttpServer::writeAll(fd, piece))
                sent += piece.size();
        });
        Http::Options o = shortTimeouts();
        o.maxBody = limit;
        const Http::Result r = Http::get(url(server, "/"), o);
        QVERIFY(r.opened);
        // Reaching the limit is not a failure: the reply is opened and usable, and cutAtLimit
        // alone marks it as shortened.
        QCOMPARE(r.failure, Http::Failure::None);
        QVERIFY(r.cutAtLimit);
        QCOMPARE(r.bodyBytes, limit);
        QCOMPARE(r.body.size(), limit);
        QTRY_VERIFY(server.requestCount() == 1 && sent > 0);
        // Reading on for the 5 s limit would take gigabytes.
        QTRY_VERIFY2_WITH_TIMEOUT(sent.load() < limit + qint64(64) * 1024 * 1024,
                                  qPrintable(QString::number(sent.load())), 1000);
    }

    // An option the road's safety or limits rest on that libcurl will not
    // take stops the exchange before anything is sent.
    void refusesToRunWithoutAnOption_data()
    {
        QTest::addColumn<Http::Options>("options");
        // Refilled before each row, so that one value at a time is out of range and the row's name
        // points to the cause.
        Http::Options o = shortTimeouts();
        o.connectTimeout = -1ms;
        QTest::newRow("connect limit out of range") << o;
        o = shortTimeouts();
        o.totalTimeout = -1ms;
        QTest::newRow("total limit out of range") << o;
        o = shortTimeouts();
        o.stallTimeout = 0ms;
        QTest::newRow("no stall limit") << o;
        o = shortTimeouts();
        // For libcurl -1 means redirects without limit, so -2 is the first value it refuses.
        o.maxRedirects = -2;
        QTest::newRow("redirect limit out of range") << o;
    }
    void refusesToRunWithoutAnOption()
    {
        QFETCH(Http::Options, options);
        TestHttpServer server;
        const Http::Result r = Http::get(url(server, "/"), options);
        QVERIFY(!r.opened);
        // The same code comes back whichever option was at fault, and the request count shows that
        // the server was never asked.
        QCOMPARE(r.code, int(CURLE_BAD_FUNCTION_ARGUMENT));
        QCOMPARE(server.requestCount(), 0);
    }

    void optionsStopAtTheFirstRefused()
    {
        CURL *h = curl_easy_init();
        QVERIFY(h);
        const auto unknown = CURLoption(CURLOPTTYPE_LONG + 9999); // what an older libcurl says of a newer option
        CurlOptions set(h);
        // The second and the third call are both bad. The checks below expect the second one's
        // error and option, so the first refusal is kept and what follows does not overwrite it.
        set.set(CURLOPT_NOSIGNAL, 1L).set(unknown, 1L).set(CURLOPT_MAXREDIRS, -5L);
        QVERIFY(!set.allSet());
        QCOMPARE(set.failure(), CURLE_UNKNOWN_OPTION);
        QCOMPARE(set.refused(), unknown);
        // A new CurlOptions on the same handle starts without the earlier error: the record of a
        // refusal belongs to the object and not to the handle.
        QVERIFY(CurlOptions(h).set(CURLOPT_NOSIGNAL, 1L).allSet());
        // The test made the handle and frees it itself, after the last CurlOptions that refers to
        // it.
        curl_easy_cleanup(h);
    }

    void aDrippingBodyIsBoundedByTheTotalTimeout()
    {
        TestHttpServer server;
        server.setReply(200, QByteArray(100, 'd'));
        server.setBehaviour(Behaviour::Drip);
        // All 100 bytes would take about 10 s. Each gap is far below the stall limit, so only the
        // 1 s total can stop the body, after roughly ten bytes.
        server.setDripInterval(100ms);
        Http::Options o = shortTimeouts();
        o.totalTimeout = 1s;
        const Http::Result r = Http::get(url(server, "/"), o);
        QVERIFY(r.opened);
        QVERIFY(r.body.size() > 0 && r.body.size() < 100);
        QCOMPARE(r.failure, Http::Failure::TotalTimeout);
    }

private:
    // An optional, so that libcurl is set up in initTestCase() and not when the test object is
    // constructed.
    std::optional<CurlGlobal> m_curl;
    std::unique_ptr<TestHttpServer> m_silent; // accepts, reads, never answers
};

// Runs without an application object, so these exchanges have to work with no event loop.
QTEST_APPLESS_MAIN(HttpTest)
#include "tst_http.moc"
