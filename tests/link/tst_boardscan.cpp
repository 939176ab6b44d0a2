/*
 * Checks a network scan for boards at three levels: whether one reply body counts as a board's
 * record, which addresses and ports a scan covers, and what real scans do against servers on
 * loopback addresses. The first two are tables of inputs and make no connections. The scan tests
 * enter the loopback-only namespace before they create a server, share one port number among
 * several 127.x.y.z servers where they need more than one host, and then wait for the finished
 * signal or destroy the scan midway. Results are judged from the signals and from the servers' own
 * request counts.
 */
#include "link/BoardScan.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/TestHttpServer.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

namespace {

constexpr quint32 ipv4(quint32 a, quint32 b, quint32 c, quint32 d)
{
    return a << 24 | b << 16 | c << 8 | d;
}

// Both arguments are pasted in unescaped, so a caller can pass JSON escapes and must not pass a
// bare quote. The id comes out as a JSON string, never as a number.
QByteArray record(const QByteArray &id, const QByteArray &name)
{
    return R"({"variables": {"temperature": 24}, "id": ")" + id + R"(", "name": ")" + name
        + R"(", "hardware": "esp8266", "connected": true})";
}

// Replies arrive in no fixed order, so the hosts are sorted before they are compared. Duplicates
// stay in: a host reported twice makes the comparison fail.
QStringList foundHosts(const QSignalSpy &spy)
{
    QStringList hosts;
    for (const QList<QVariant> &arguments : spy)
        hosts << arguments.at(0).value<BoardScan::Found>().target.host();
    hosts.sort();
    return hosts;
}

} // namespace

Q_DECLARE_METATYPE(BoardScan::Found)

class TestBoardScan : public QObject
{
    Q_OBJECT

private slots:
    // Runs before any QSignalSpy is made, so that the spies can store the argument of the found
    // signal.
    void initTestCase() { qRegisterMetaType<BoardScan::Found>(); }

    // Together the rows fix the rule: a JSON object with an id or a name, and besides that either
    // variables as an object or connected as the boolean true. The name is compared only where a
    // board is expected, so in the other rows the empty name is filler.
    void readsBoardsRecords_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("board");
        QTest::addColumn<QString>("name");

        QTest::newRow("the library's record") << record("1", "kitchen") << true << "kitchen";
        QTest::newRow("a command's answer")
            << QByteArray(R"({"message": "Pin D13 set to 1", "id": "1", "name": "aRest", "connected": true})") << true
            << "aRest";
        QTest::newRow("id alone, with variables") << QByteArray(R"({"id": 7, "variables": {}})") << true << "";
        QTest::newRow("name alone, connected") << QByteArray(R"({"name": "n", "connected": true})") << true << "n";
        QTest::newRow("neither id nor name") << QByteArray(R"({"variables": {}, "connected": true})") << false << "";
        QTest::newRow("variables not an object") << QByteArray(R"({"id": "1", "variables": []})") << false << "";
        QTest::newRow("connected false") << QByteArray(R"({"id": "1", "connected": false})") << false << "";
        QTest::newRow("connected as a string") << QByteArray(R"({"id": "1", "connected": "true"})") << false << "";
        QTest::newRow("a web page") << QByteArray("<html><body>router</body></html>") << false << "";
        QTest::newRow("a JSON array") << QByteArray(R"([{"id": "1", "connected": true}])") << false << "";
        // Cuts off the last three bytes and leaves "connected": tr at the end. Id, name and
        // variables are all there, yet the text is no longer valid JSON.
        QTest::newRow("cut short") << record("1", "kitchen").chopped(3) << false << "";
        QTest::newRow("empty") << QByteArray() << false << "";
    }
    void readsBoardsRecords()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, board);
        QFETCH(QString, name);
        const auto read = BoardScan::readRecord(body);
        QCOMPARE(read.has_value(), board);
        if (board)
            QCOMPARE(read->name, name);
    }

    // No traffic here: only the lists are made.
    void coversEachSubnetOnceOnBothPorts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QList<quint32>>("interfaces");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");

        const QList<quint32> loopback {ipv4(127, 0, 0, 1)};
        // 508 is 254 hosts, .1 to .254, on two ports. The host and the interface lie in the same
        // /24; were it listed twice, the count would be 1016. Port 80 comes first although 8080
        // was typed.
        QTest::newRow("host's /24 and loopback's are one") << "127.0.0.1"
                                                           << "8080" << loopback << 508 << "http://127.0.0.1:80/"
                                                           << "http://127.0.0.254:8080/";
        QTest::newRow("port 80 only once") << "127.0.0.1"
                                           << "80" << loopback << 254 << "http://127.0.0.1:80/"
                                           << "http://127.0.0.254:80/";
        // Two different /24s of 254 hosts on two ports give 1016. The first entry is in the host's
        // subnet and the last in the interface's, which pins the order of the two.
        QTest::newRow("two /24s, host's first") << "127.1.2.200"
                                                << "8080" << loopback << 1016 << "http://127.1.2.1:80/"
                                                << "http://127.0.0.254:8080/";
        QTest::newRow("a name: the interfaces alone")
            << "kitchen.local"
            << "8080" << QList<quint32> {ipv4(127, 7, 7, 5)} << 508 << "http://127.7.7.1:80/"
            << "http://127.7.7.254:8080/";
        QTest::newRow("a bad port: 80 alone") << "127.0.0.1"
                                              << "80a" << loopback << 254 << "http://127.0.0.1:80/"
                                              << "http://127.0.0.254:80/";
        QTest::newRow("no 0.x, no multicast")
            << "0.0.0.0"
            << "8080" << QList<quint32> {ipv4(224, 0, 0, 1), ipv4(127, 9, 9, 9)} << 508 << "http://127.9.9.1:80/"
            << "http://127.9.9.254:8080/";
        QTest::newRow("interfaces on one /24")
            << ""
            << "8080" << QList<quint32> {ipv4(127, 5, 5, 1), ipv4(127, 5, 5, 9)} << 508 << "http://127.5.5.1:80/"
            << "http://127.5.5.254:8080/";
    }
    void coversEachSubnetOnceOnBothPorts()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QList<quint32>, interfaces);
        QFETCH(int, count);
        const QList<BoardScan::Target> targets = BoardScan::targets(host, port, interfaces);
        // Checked before first() and last(), which need a list that is not empty: a failed
        // QCOMPARE returns here.
        QCOMPARE(targets.size(), count);
        QTEST(targets.first().url(), "first");
        QTEST(targets.last().url(), "last");
    }

    // Three boards among a silent listener, a server that is no board and
    // hostile replies: exactly the boards are found, each host asked once.
    void findsExactlyTheBoards()
    {
#ifdef _WIN32
        QSKIP("a scan runs only in a network namespace that has only loopback");
#endif
        ENTER_LOOPBACK_ONLY();
        std::vector<std::unique_ptr<TestHttpServer>> boards;
        boards.push_back(std::make_unique<TestHttpServer>("127.0.0.2"));
        // The first server picks the port and the others bind the same number on their own
        // addresses, because the scan below is given one port for the whole subnet.
        const quint16 port = boards.front()->port();
        boards.push_back(std::make_unique<TestHttpServer>("127.0.0.3", port));
        boards.push_back(std::make_unique<TestHttpServer>("127.0.0.4", port));
        for (int i = 0; i < 3; ++i)
            boards[i]->setReply(200, record(QByteArray::number(i + 2), "board" + QByteArray::number(i + 2)));
        TestHttpServer silent("127.0.0.5", port);
        silent.setBehaviour(Behaviour::NeverAnswer);
        TestHttpServer notBoard("127.0.0.6", port);
        notBoard.setReply(200, "<html>a router</html>");
        TestHttpServer huge("127.0.0.7", port);
        // The body begins like a record, but the name's string never closes and no length is
        // announced, so no amount of reading yields a whole record.
        huge.setHandler([](int fd, const TestHttpServer::Request &) {
            TestHttpServer::writeAll(
                fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{\"id\": \"7\", \"connected\": true, \"name\": \"");
            TestHttpServer::repeatUntilClosed(fd, QByteArray(qsizetype(64) * 1024, 'A'));
        });
        // This record is valid, but its 103 bytes at one per 100 ms take about 10 s. The host is
        // expected to be absent from the results, so the scan has to give up on it sooner.
        TestHttpServer drip("127.0.0.8", port);
        drip.setReply(200, record("8", "drip"));
        drip.setBehaviour(Behaviour::Drip);
        drip.setDripInterval(100ms);
        // The doubled backslashes put JSON escapes into the body, which parsing turns into a real
        // U+202E and a line feed. It is a proper record, so this host is found as well, with the
        // name unaltered.
        TestHttpServer bidi("127.0.0.9", port);
        bidi.setReply(200, record("9", "evil\\u202Egnp.exe\\n"));

        BoardScan scan;
        QSignalSpy found(&scan, &BoardScan::found);
        QSignalSpy finished(&scan, &BoardScan::finished);
        scan.start(BoardScan::subnet(ipv4(127, 0, 0, 1), {port}));
        QVERIFY(finished.wait(20000));
        // The argument tells whether the scan was stopped: false here, where it ran to its end,
        // and true in the test that calls stop().
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(scan.remaining(), 0);

        QCOMPARE(foundHosts(found), (QStringList {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.9"}));
        for (const QList<QVariant> &arguments : found) {
            const auto board = arguments.at(0).value<BoardScan::Found>();
            if (board.target.host() == u"127.0.0.9")
                QCOMPARE(board.record.name, QStringLiteral("evil\u202Egnp.exe\n"));
            else
                QCOMPARE(board.record.name, QStringLiteral("board") + board.target.host().back());
            QCOMPARE(board.record.hardware, QStringLiteral("esp8266"));
        }
        for (const auto &board : boards) {
            QCOMPARE(board->requestCount(), 1);
            QCOMPARE(board->lastRequest().target, QByteArray("/"));
            QCOMPARE(board->lastRequest().header("User-Agent"), QByteArray(Http::kAgent));
        }
        // A host that stays silent or is no board is not asked a second time either.
        QCOMPARE(silent.requestCount(), 1);
        QCOMPARE(notBoard.requestCount(), 1);
    }

    // A proxy named in the environment is not asked: the scan goes direct.
    void goesDirectWhateverTheProxy()
    {
#ifdef _WIN32
        QSKIP("a scan runs only in a network namespace that has only loopback");
#endif
        ENTER_LOOPBACK_ONLY();
        TestHttpServer board("127.0.0.2");
        board.setReply(200, record("1", "direct"));
        TestHttpServer proxy("127.0.0.1");
        // The proxy would answer with a valid record too, so a scan that went through it would
        // report boards under the proxy's name instead of failing quietly.
        proxy.setReply(200, record("2", "proxy"));
        const QByteArray proxyUrl = proxy.baseUrl();
        qputenv("http_proxy", proxyUrl);
        qputenv("HTTP_PROXY", proxyUrl);
        qputenv("all_proxy", proxyUrl);
        BoardScan scan;
        QSignalSpy found(&scan, &BoardScan::found);
        QSignalSpy finished(&scan, &BoardScan::finished);
        scan.start(BoardScan::subnet(ipv4(127, 0, 0, 2), {board.port()}));
        // The outcome is kept and checked only after the variables are unset. A QVERIFY here would
        // return on failure and leave the proxy settings to the tests that follow.
        const bool ended = finished.wait(20000);
        for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy"})
            qunsetenv(name);
        QVERIFY(ended);
        QCOMPARE(foundHosts(found), QStringList {"127.0.0.2"});
        QCOMPARE(board.requestCount(), 1);
        QCOMPARE(proxy.requestCount(), 0);
    }

    // Every address of a /24 accepts and never answers: 64 are asked at
    // once, and «Остановить» ends them all.
    void asksAtMost64AtOnceAndStops()
    {
#ifdef _WIN32
        QSKIP("a scan runs only in a network namespace that has only loopback");
#endif
        ENTER_LOOPBACK_ONLY();
        // Inside the namespace every 127.x.y.z reaches it.
        TestHttpServer silent("0.0.0.0");
        silent.setBehaviour(Behaviour::NeverAnswer);

        BoardScan scan;
        QSignalSpy finished(&scan, &BoardScan::finished);
        scan.start(BoardScan::subnet(ipv4(127, 0, 5, 1), {silent.port()}));
        QCOMPARE(scan.total(), 254);
        // Waiting for at least 64 also lets the wait end if too many are asked; the exact
        // comparison after the stop catches that case.
        QTRY_VERIFY_WITH_TIMEOUT(silent.requestCount() >= BoardScan::kAtOnce, 10000);
        scan.stop();
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toBool(), true);
        QCOMPARE(scan.remaining(), 0);
        // Still exactly 64 after the stop: ending the pending requests must not let the remaining
        // 190 addresses take their places.
        QCOMPARE(silent.requestCount(), BoardScan::kAtOnce);
    }

    // Closing while a scan waits on silent hosts returns at once.
    void endsWithItsOwner()
    {
#ifdef _WIN32
        QSKIP("a scan runs only in a network namespace that has only loopback");
#endif
        ENTER_LOOPBACK_ONLY();
        TestHttpServer silent("0.0.0.0");
        silent.setBehaviour(Behaviour::NeverAnswer);
        auto scan = std::make_unique<BoardScan>();
        scan->start(BoardScan::subnet(ipv4(127, 0, 6, 1), {silent.port()}));
        // One request must have arrived first, so that the scan is destroyed while it is really
        // waiting on a host.
        QTRY_VERIFY_WITH_TIMEOUT(silent.requestCount() >= 1, 10000);
        scan.reset();
        QVERIFY(silent.requestCount() <= BoardScan::kAtOnce);
    }
};

// The scans report by signals while the test waits, which takes an application object with an
// event loop but no GUI.
QTEST_GUILESS_MAIN(TestBoardScan)
#include "tst_boardscan.moc"
