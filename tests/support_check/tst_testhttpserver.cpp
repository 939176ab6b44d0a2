/*
 * Drives TestHttpServer over plain sockets and compares the bytes that cross the wire in both
 * directions. A Client connects to the port a server picked, sends a request, and reads until the
 * server closes. What the server recorded is looked up through lastRequest(), after
 * waitForRequests(), because recording happens in another thread; what it answered is compared
 * with responses from a table. Behaviour, status and body are set before the client connects, so
 * that the request finds them in place.
 */
#include "net/SocketApi.h"
#include "net/TcpListener.h"
#include "tests/support/TestHttpServer.h"

#include <QtTest>

#include <memory>

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

namespace {

// A plain client socket, so that what is checked is the server's bytes on the
// wire and not what some HTTP library makes of them.
struct Client {
    // Declared before fd, because members are initialised in the order of their declaration and fd
    // is read out of it.
    UniqueFd socket;
    int fd;

    explicit Client(quint16 port)
        : socket(TcpListener::connectLoopback(port))
        , fd(socket.get())
    { }
    bool send(const QByteArray &data) const { return TestHttpServer::writeAll(fd, data); }

    // Everything up to the server's close, or what came before a 10 s stall.
    QByteArray readToEnd(bool *closed = nullptr) const
    {
        QByteArray all;
        char chunk[65536];
        pollfd p = net::pollEntry(fd, POLLIN);
        bool eof = false;
        // The 10 s start anew with each chunk, so a slow but steady sender is read to its end. A
        // poll that times out leaves eof false; a recv() of 0 and an error such as a reset both
        // count as closed.
        while (net::poll(&p, 1, 10000) == 1) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                eof = true;
                break;
            }
            all.append(chunk, n);
        }
        if (closed)
            *closed = eof;
        return all;
    }
};

QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

} // namespace

class TestTestHttpServer : public QObject
{
    Q_OBJECT

private slots:
    void recordsTargetAndHeadersAsSent_data();
    void recordsTargetAndHeadersAsSent();
    void answersAsConfigured_data();
    void answersAsConfigured();
    void neverAnswerRecordsAndDestructionReleasesTheClient();
    void serversGetPortsOfTheirOwn();
};

void TestTestHttpServer::recordsTargetAndHeadersAsSent_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("escapes untouched") << QByteArray("/a%20b?x=%1");
    QTest::newRow("aREST path") << QByteArray("/digital/13/1");
    QTest::newRow("stray space") << QByteArray("/a b");
    QTest::newRow("bare percent") << QByteArray("/irc?volume=%");
}

void TestTestHttpServer::recordsTargetAndHeadersAsSent()
{
    QFETCH(QByteArray, target);
    TestHttpServer server;
    Client client(server.port());
    QVERIFY(client.fd >= 0);
    // Split across two sends so that the head is reassembled; the body is ignored.
    QVERIFY(client.send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nX-B:  2 \r"));
    // The first send stopped between the CR and the LF of X-B's line, so the server may have to
    // find a line end across two reads. The last four bytes are the body that Content-Length
    // announces; they must not show up in raw.
    QVERIFY(client.send("\nx-a: 1\r\nContent-Length: 4\r\n\r\nbody"));
    client.readToEnd();

    QVERIFY(server.waitForRequests(1, 5s));
    const TestHttpServer::Request r = server.lastRequest();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.target, target);
    QCOMPARE(r.version, QByteArray("HTTP/1.1"));
    // Names keep their case and values lose the blanks around them: X-B was sent with two spaces
    // before the 2 and one after.
    const QList<QPair<QByteArray, QByteArray>> expected
        = {{"Host", "127.0.0.1"}, {"X-B", "2"}, {"x-a", "1"}, {"Content-Length", "4"}};
    QCOMPARE(r.headers, expected);
    QCOMPARE(r.header("X-A"), QByteArray("1"));
    QVERIFY(!r.hasHeader("X-C"));
    QVERIFY(r.raw.endsWith("Content-Length: 4\r\n\r\n"));
    QCOMPARE(server.requestCount(), 1);
}

void TestTestHttpServer::answersAsConfigured_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("expected"); // the whole response, or its end for HugeHeader

    const QByteArray tail = "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
    QTest::newRow("reply 200") << Behaviour::Reply << 200 << QByteArray("{\"return_value\": 1}")
                               << "HTTP/1.1 200 OK\r\nContent-Length: 19" + tail + "{\"return_value\": 1}";
    QTest::newRow("reply 404") << Behaviour::Reply << 404 << QByteArray("nope")
                               << "HTTP/1.1 404 Not Found\r\nContent-Length: 4" + tail + "nope";
    QTest::newRow("empty body") << Behaviour::Reply << 204 << QByteArray()
                                << "HTTP/1.1 204 No Content\r\nContent-Length: 0" + tail;
    // ShortBody announces 100 bytes more than it sends: 2 + 100 = 102.
    QTest::newRow("short body") << Behaviour::ShortBody << 200 << QByteArray("ok")
                                << "HTTP/1.1 200 OK\r\nContent-Length: 102" + tail + "ok";
    // The status and body that the row sets are not used here; Location repeats the escaped target
    // untouched.
    QTest::newRow("redirect loop") << Behaviour::RedirectLoop << 200 << QByteArray("ok")
                                   << QByteArray("HTTP/1.1 302 Found\r\nLocation: /x%41\r\n"
                                                 "Content-Length: 0\r\nConnection: close\r\n\r\n");
    QTest::newRow("drip") << Behaviour::Drip << 200 << QByteArray("abc")
                          << "HTTP/1.1 200 OK\r\nContent-Length: 3" + tail + "abc";
    QTest::newRow("huge header") << Behaviour::HugeHeader << 200 << QByteArray("ok")
                                 << "aaaa\r\nContent-Length: 2" + tail + "ok";
}

void TestTestHttpServer::answersAsConfigured()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, expected);
    TestHttpServer server;
    server.setBehaviour(behaviour);
    server.setReply(status, body);
    // Only the Drip row feels it: three bytes 5 ms apart instead of the default second.
    server.setDripInterval(5ms);
    Client client(server.port());
    QVERIFY(client.send(get("/x%41")));

    bool closed = false;
    const QByteArray response = client.readToEnd(&closed);
    QVERIFY(closed);
    if (behaviour == Behaviour::HugeHeader) {
        QVERIFY(response.startsWith("HTTP/1.1 200 OK\r\nX-Big: aaaa"));
        // The shift binds tighter than the comparison, so this asks for more than 1048576 bytes.
        QVERIFY(response.size() > 1 << 20);
        QVERIFY(response.endsWith(expected));
    } else {
        QCOMPARE(response, expected);
    }
}

void TestTestHttpServer::neverAnswerRecordsAndDestructionReleasesTheClient()
{
    auto server = std::make_unique<TestHttpServer>();
    server->setBehaviour(Behaviour::NeverAnswer);
    Client client(server->port());
    QVERIFY(client.send(get("/mode/4/o")));
    // Once the request is recorded the server is known to hold an open, unanswered connection,
    // which is the state its destruction has to cope with.
    QVERIFY(server->waitForRequests(1, 5s));
    QCOMPARE(server->lastRequest().target, QByteArray("/mode/4/o"));

    // Returns although the connection is still open, and lets the client go.
    server.reset();
    bool closed = false;
    QCOMPARE(client.readToEnd(&closed), QByteArray());
    QVERIFY(closed);
}

void TestTestHttpServer::serversGetPortsOfTheirOwn()
{
    TestHttpServer a;
    TestHttpServer b;
    QVERIFY(a.port() != 0);
    QVERIFY(a.port() != b.port());
    QCOMPARE(a.baseUrl(), "http://127.0.0.1:" + QByteArray::number(a.port()));
}

QTEST_GUILESS_MAIN(TestTestHttpServer)
#include "tst_testhttpserver.moc"
