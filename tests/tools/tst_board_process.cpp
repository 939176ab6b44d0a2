/*
 * Runs the simulator executable as a child process and checks, over real loopback sockets, what it
 * answers, which connections it lets go, what it logs and how it exits. Several tests share the
 * board that initTestCase starts, so pin levels and log text carry over from one to the next;
 * tests that need free slots, untouched pins or other options start their own. exchange() makes
 * one whole connection per call, while slowClient, heardFrom and readToClose work on a raw
 * descriptor where a test must hold a connection open and watch what the board does with it.
 */
#include "link/HttpExchange.h"
#include "net/TcpListener.h"
#include "net/UniqueFd.h"
#include "tests/tools/BoardProcess.h"
#include "tests/tools/IdleClients.h"
#include "tools/board/BoardServer.h"
#include "tools/board/ClientConnection.h"
#include "tools/board/LogLine.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#ifndef KORVANE_BOARD_EXE
#error "KORVANE_BOARD_EXE names the simulator executable (set in tests/CMakeLists.txt)"
#endif

namespace {

// Also the answer to a path the board does not know. Replies are compared byte for byte, so the
// space inside the empty braces counts; with --hardware the board prints them without it.
const QByteArray kRoot = R"({"variables": { }, "id": "1", "name": "aRest", "connected": true})"
                         "\r\n";
// What the library sends before every body, byte for byte.
const QByteArray kHead = "HTTP/1.1 200 OK\r\n"
                         "Access-Control-Allow-Origin: *\r\n"
                         "Access-Control-Allow-Methods: POST, GET, PUT, OPTIONS\r\n"
                         "Content-Type: application/json\r\n"
                         "Connection: close\r\n"
                         "\r\n";

// The real simulator in a process of its own, on a port the OS picked, as
// announced on its first line of output.
class RunningBoard
{
public:
    // Blocks until the board has announced itself. Port 0 lets the OS choose, so boards running
    // side by side do not collide.
    explicit RunningBoard(const QStringList &args = {QStringLiteral("--port"), QStringLiteral("0")})
    {
        m_process.start(QStringLiteral(KORVANE_BOARD_EXE), args);
        // Output may arrive in pieces, so this waits for a whole line. A wait that times out or a
        // process that ends stops the loop too; the line read is then empty or partial and `port`
        // normally stays 0.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
        m_first = m_process.readLine().trimmed();
        // The last colon is the one before the port: an IPv6 address has colons of its own, as in
        // "Listening on [::1]:40123", which gives 40123. Text that is not a number gives 0.
        port = m_first.mid(m_first.lastIndexOf(':') + 1).toUShort();
    }
    ~RunningBoard()
    {
        // Waiting after the kill lets the process be gone before m_process is destroyed.
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    QByteArray firstLine() const { return m_first; }
    bool running() const { return m_process.state() == QProcess::Running; }
    // Everything printed after the first line, so far.
    QByteArray log()
    {
        // Reading takes the bytes out of the process object, so they are gathered in m_log;
        // callers may then poll log() repeatedly and still see the earlier lines.
        m_log += m_process.readAllStandardOutput();
        return m_log;
    }

    quint16 port = 0;

private:
    QProcess m_process;
    QByteArray m_first;
    QByteArray m_log;
};

// How the client side behaves once the request is written: it stays fully open, it closes its
// sending side but still reads, or it resets the connection without reading.
enum Ending { WaitForReply, HalfClose, Vanish };

// One connection of its own: sends `request`, ends as told, and returns all
// that comes back until the board closes (`closed`: whether it did within 10 s).
QByteArray exchange(const QHostAddress &host, quint16 port, const QByteArray &request, Ending ending = HalfClose,
                    bool *closed = nullptr)
{
    QTcpSocket socket;
    socket.connectToHost(host, port);
    // The error text takes the place of a reply, so it shows up in the caller's failed comparison.
    // `closed` is not written on this path, so callers must initialise it.
    if (!socket.waitForConnected(5000))
        return "no connection: " + socket.errorString().toUtf8();
    socket.write(request);
    // write() only fills a buffer. The loop hands it all to the system, or gives up when a wait
    // fails, for instance because the board closed before taking a long request.
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(5000)) { }
    if (ending == Vanish) {
        // Linger 0: the close resets the connection, so the board's reply meets a dead socket.
        const linger reset {1, 0};
        ::setsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        // The socket's destructor closes it on this return, with the linger setting in force.
        return {};
    }
    // The shutdown goes to the descriptor itself because only the sending side may close: the
    // board then sees the end of the input while its reply can still come back.
    if (ending == HalfClose)
        ::shutdown(int(socket.socketDescriptor()), SHUT_WR);
    QByteArray reply;
    // One deadline for the whole reply, not for each read: every wait gets just the time that
    // remains.
    const QDeadlineTimer deadline(10000);
    // Leaving ConnectedState is how the socket reports that the board has closed its end.
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(int(deadline.remainingTime()));
        reply += socket.readAll();
    }
    if (closed)
        *closed = socket.state() != QAbstractSocket::ConnectedState;
    // Picks up what is still buffered. If the board answered and closed while the request was
    // being written, the loop above never ran and the whole reply comes from here.
    return reply + socket.readAll();
}

QByteArray exchange(quint16 port, const QByteArray &request, Ending ending = HalfClose, bool *closed = nullptr)
{
    return exchange(QHostAddress(QHostAddress::LocalHost), port, request, ending, closed);
}

// A client that connects, sends `start` and then keeps the connection open
// without another word, for as long as the test holds it.
UniqueFd slowClient(quint16 port, const QByteArray &start)
{
    // An invalid descriptor stands for any failure, a partial send included, so callers check
    // valid(). An empty `start` sends nothing and leaves a silent, connected client. MSG_NOSIGNAL
    // turns a send to a closed connection into an error instead of a SIGPIPE that would end the
    // test program.
    UniqueFd fd = TcpListener::connectLoopback(port);
    if (fd.valid() && ::send(fd.get(), start.constData(), size_t(start.size()), MSG_NOSIGNAL) != start.size())
        fd.reset();
    return fd;
}

// Whether the board has answered or closed `fd` by now.
bool heardFrom(const UniqueFd &fd)
{
    // The zero timeout only looks and takes no bytes, so the same descriptor can be asked again.
    // End of stream counts as readable, which is why a close without an answer is noticed too.
    pollfd p {fd.get(), POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

// A literal that may hold NUL bytes, all of it.
template<std::size_t N>
QByteArray raw(const char (&text)[N])
{
    // N includes the literal's closing NUL, hence N - 1. Building from a plain pointer would stop
    // at the first NUL: the 13-byte TLS hello below would shrink to its first 3 bytes.
    return QByteArray(text, qsizetype(N - 1));
}

QByteArray body(const QByteArray &response)
{
    // Cuts at the first blank line and skips its 4 bytes. Without one the result is null, so a
    // reply lacking its head fails the comparison with an expected body.
    const auto at = response.indexOf("\r\n\r\n");
    return at < 0 ? QByteArray() : response.mid(at + 4);
}

// All that comes on `fd` until the board closes it (at most 10 s).
QByteArray readToClose(const UniqueFd &fd)
{
    QByteArray reply;
    char chunk[4096];
    // The 10 s run anew for each wait. A recv of 0 is the board's close and a negative one an
    // error; both end the loop with what came before. The descriptor itself stays open, which the
    // idle-client test relies on.
    pollfd ready {fd.get(), POLLIN, 0};
    for (ssize_t n; ::poll(&ready, 1, 10000) == 1 && (n = ::recv(fd.get(), chunk, sizeof chunk, 0)) > 0;)
        reply.append(chunk, n);
    return reply;
}

// The simulator with its standard output a pipe that nobody reads until
// the test says so.
class BoardOnAPipe
{
public:
    BoardOnAPipe()
        : port(m_process.port)
    { }

    long rssKiB() const { return m_process.rssKiB(); }

    // What the log holds by now, read until it has `until` or 10 s passed.
    QByteArray readLog(const QByteArray &until)
    {
        char chunk[65536];
        // Until this runs the pipe only fills up; reading is what makes room for the board to
        // write again. The loop also ends when the output ends or a read fails, so callers must
        // check that `until` was really found.
        pollfd ready {m_process.output(), POLLIN, 0};
        while (!m_log.contains(until) && ::poll(&ready, 1, 10000) == 1) {
            const auto n = ::read(m_process.output(), chunk, sizeof chunk);
            if (n <= 0)
                break;
            m_log.append(chunk, n);
        }
        return m_log;
    }

private:
    BoardProcess m_process {KORVANE_BOARD_EXE};
    QByteArray m_log;

public:
    // Must stay declared after m_process: members are built in declaration order, and this one
    // copies its value from the process object that has just started.
    const quint16 port;
};

} // namespace

// QTest calls the slots in the order declared. A slot ending in _data fills a table, and the slot
// of the same name runs once for each of its rows.
class TestBoardProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { m_board.reset(); }
    void answersOneRequestPerConnection();
    void answersWithTheLibrarysHead_data();
    void answersWithTheLibrarysHead();
    void answersFromWhatHasArrived_data();
    void answersFromWhatHasArrived();
    void readsNoMoreThanItsLimit();
    void silentClientsDoNotHoldUpOthers();
    void pastTheCapTheQuietestGivesWay();
    void pastTheCapIdleConnectionsGiveWayFirst();
    void reconnectingIdleClientsDoNotStarveOthers();
    void answersEveryRequestWithTheLogUnread();
    void answersInTheNewerFormWhenAsked();
    void answersTheSketchItIsGiven();
    void aDriftingVariableChangesOverTime();
    void theProgramsClientReadsTheReplies_data();
    void theProgramsClientReadsTheReplies();
    void logsEachRequestOnOneLine_data();
    void logsEachRequestOnOneLine();
    void survivesGarbage_data();
    void survivesGarbage();
    void listensWhereTold_data();
    void listensWhereTold();
    void refusesAPortInUse();
    void readsItsCommandLine_data();
    void readsItsCommandLine();

private:
    // Held by pointer so that the process starts in initTestCase and ends in cleanupTestCase
    // rather than living as long as the test object.
    std::unique_ptr<RunningBoard> m_board;
};

// A failure here makes QTest skip the other tests, so a board that never announced itself is
// reported once, with the line it printed instead.
void TestBoardProcess::initTestCase()
{
    m_board = std::make_unique<RunningBoard>();
    QVERIFY2(m_board->firstLine().startsWith("Listening on 127.0.0.1:"), m_board->firstLine());
    QVERIFY(m_board->port != 0);
}

void TestBoardProcess::answersOneRequestPerConnection()
{
    // Leaves pin 4 at 1 on the shared board, so a test that expects 0 there needs a board of its
    // own. WaitForReply keeps the sending side open: the answer has to come without an end of
    // input.
    const QByteArray written = exchange(m_board->port, "GET /digital/4/1 HTTP/1.1\r\nHost: x\r\n\r\n", WaitForReply);
    QCOMPARE(body(written),
             QByteArray(R"({"message": "Pin D4 set to 1", "id": "1", "name": "aRest", "connected": true})"
                        "\r\n"));

    // The level outlives the connection that wrote it.
    QCOMPARE(body(exchange(m_board->port, "GET /digital/4 HTTP/1.1\r\n\r\n", WaitForReply)),
             QByteArray(R"({"return_value": 1, "id": "1", "name": "aRest", "connected": true})"
                        "\r\n"));
}

void TestBoardProcess::answersWithTheLibrarysHead_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");

    // The expected body of four rows that differ only in method or form of target, which shows
    // that neither changes the result.
    const QByteArray write = R"({"message": "Pin D12 set to 100", "id": "1", "name": "aRest", "connected": true})"
                             "\r\n";
    QTest::newRow("root") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << kHead + kRoot;
    QTest::newRow("analog write") << QByteArray("GET /analog/12/100 HTTP/1.1\r\n\r\n") << kHead + write;
    // An HTTP/1.0 request gets the HTTP/1.1 head all the same.
    QTest::newRow("id") << QByteArray("GET /id HTTP/1.0\r\n\r\n")
                        << kHead
            + R"({"id": "1", "name": "aRest", "connected": true})"
              "\r\n";
    // There is no 404: a path that matches nothing is answered like the root, with status 200.
    QTest::newRow("unknown path") << QByteArray("GET /foo HTTP/1.1\r\n\r\n") << kHead + kRoot;
    // The method is never looked at, nor the form of the target.
    QTest::newRow("POST") << QByteArray("POST /analog/12/100 HTTP/1.1\r\n\r\n") << kHead + write;
    QTest::newRow("lower-case get") << QByteArray("get /analog/12/100 HTTP/1.1\r\n\r\n") << kHead + write;
    QTest::newRow("absolute form") << QByteArray("GET http://127.0.0.1/analog/12/100 HTTP/1.1\r\n\r\n")
                                   << kHead + write;
    QTest::newRow("empty request line") << QByteArray("\r\n\r\n") << kHead + kRoot;
    // With x as the mode, the message stops after the pin name and no comma follows, so the body
    // is not valid JSON. The row holds the board to exactly that text.
    QTest::newRow("broken JSON as the library sends it") << QByteArray("GET /mode/13/x HTTP/1.1\r\n\r\n")
                                                         << kHead
            + R"({"message": "Pin D13"id": "1", "name": "aRest", "connected": true})"
              "\r\n";
}

// Every byte of the answer, and nothing says how long the body is: it ends
// where the board closes, with the client still waiting for more.
void TestBoardProcess::answersWithTheLibrarysHead()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);

    // Starts as false because exchange() leaves it alone when it cannot connect.
    bool closed = false;
    QCOMPARE(exchange(m_board->port, request, WaitForReply, &closed), reply);
    QVERIFY(closed);
}

void TestBoardProcess::answersFromWhatHasArrived_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("level"); // of pin 33 afterwards

    // What has arrived, "/digi", is an unknown path: the root answer comes back and the pin keeps
    // its 0.
    QTest::newRow("word cut") << QByteArray("GET /digi") << QByteArray("tal/33/1 HTTP/1.1\r\n\r\n") << kRoot << 0;
    // The path ends where the value should be. The board sends only the tail of the object, with
    // no opening brace or message, and writes nothing to the pin even though the 1 follows.
    QTest::newRow("value still to come") << QByteArray("GET /digital/33/") << QByteArray("1 HTTP/1.1\r\n\r\n")
                                         << QByteArray(R"("id": "1", "name": "aRest", "connected": true})"
                                                       "\r\n")
                                         << 0;
    // The request line alone is enough to act on; the headers need not have come.
    QTest::newRow("line complete")
        << QByteArray("GET /digital/33/1 HTTP/1.1\r\n") << QByteArray("Host: x\r\n\r\n")
        << QByteArray(R"({"message": "Pin D33 set to 1", "id": "1", "name": "aRest", "connected": true})"
                      "\r\n")
        << 1;
}

// A request in two writes is answered from the first alone, as soon as it
// is in: the second only meets a board that has answered.
void TestBoardProcess::answersFromWhatHasArrived()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, reply);
    QFETCH(int, level);

    // A new board for each row, since the level checked at the end must come from this row's
    // request and not from an earlier write to pin 33.
    RunningBoard board;
    const UniqueFd fd = slowClient(board.port, first);
    QVERIFY(fd.valid());
    pollfd answered {fd.get(), POLLIN, 0};
    // Waits for the answer before sending the rest. Sent straight away, both parts could reach the
    // board in a single read and the test would prove nothing.
    QCOMPARE(::poll(&answered, 1, 10000), 1);
    ::send(fd.get(), second.constData(), size_t(second.size()), MSG_NOSIGNAL); // may meet a closed socket
    QCOMPARE(readToClose(fd), kHead + reply);
    // Asks on a new connection, so the level shows whether the second part had any effect.
    QCOMPARE(body(exchange(board.port, "GET /digital/33 HTTP/1.1\r\n\r\n", WaitForReply)),
             R"({"return_value": )" + QByteArray::number(level)
                 + R"(, "id": "1", "name": "aRest", "connected": true})"
                   "\r\n");
}

// Past its input limit the board reads no more: what lies beyond is never judged.
void TestBoardProcess::readsNoMoreThanItsLimit()
{
    // The run of letters alone is as long as the limit, so "/id" and the line end lie beyond it.
    // An answer is still due, and it is the root one, not the id.
    const QByteArray path = "/" + QByteArray(ClientConnection::kMaxInput, 'a') + "/id";
    QCOMPARE(exchange(m_board->port, "GET " + path + " HTTP/1.1\r\n\r\n", WaitForReply), kHead + kRoot);
}

// Each of these costs the board 2 s before it lets it go; served one after
// another, ten of them kept a normal request waiting 20 s.
void TestBoardProcess::silentClientsDoNotHoldUpOthers()
{
    RunningBoard board;
    std::vector<UniqueFd> silent;
    for (int i = 0; i < 10; ++i) {
        // Empty start text: the client connects and sends nothing.
        silent.push_back(slowClient(board.port, {}));
        QVERIFY(silent.back().valid());
    }
    QCOMPARE(body(exchange(board.port, "GET / HTTP/1.1\r\n\r\n", WaitForReply)), kRoot);
    // Looked at right after the reply, because the board lets silent clients go by itself once
    // their 2 s are over. Slow steps added before this loop would make it fail.
    for (const auto &fd : silent)
        QVERIFY2(!heardFrom(fd), "a silent client was let go while there was room");
}

// With every slot taken by a silent client, a newcomer takes the place of
// the one that has been silent longest, and only that one.
void TestBoardProcess::pastTheCapTheQuietestGivesWay()
{
    RunningBoard board;
    std::vector<UniqueFd> silent;
    // Fills every slot in order, so the first element is the one that has been silent longest.
    for (std::size_t i = 0; i < BoardServer::kMaxConnections; ++i) {
        silent.push_back(slowClient(board.port, {}));
        QVERIFY(silent.back().valid());
    }
    const UniqueFd late = slowClient(board.port, "GET / HTTP/1.1\r\n\r\n");
    QVERIFY(late.valid());
    // Reading the newcomer's answer to its end also makes sure that a slot has been given up
    // before the checks below look for it.
    QCOMPARE(readToClose(late), kHead + kRoot);

    QVERIFY2(heardFrom(silent.front()), "the longest silent client still holds its slot");
    // Together with the check on the first client, a count of exactly 1 means that no other client
    // was let go.
    int letGo = 0;
    for (const auto &fd : silent)
        letGo += heardFrom(fd) ? 1 : 0;
    QCOMPARE(letGo, 1);
}

// A client slow to ask once lost its slot to a newcomer while clients already
// answered, only keeping their connections open, held theirs.
void TestBoardProcess::pastTheCapIdleConnectionsGiveWayFirst()
{
    RunningBoard board;
    // Connects before all the others, so a board that went by age alone would pick this one to let
    // go.
    const UniqueFd slow = slowClient(board.port, {});
    QVERIFY(slow.valid());
    std::vector<UniqueFd> idle;
    // Counts from 1 because the slow client already holds a slot; with it the board is exactly
    // full.
    for (std::size_t i = 1; i < BoardServer::kMaxConnections; ++i) {
        idle.push_back(slowClient(board.port, "GET /id HTTP/1.1\r\n\r\n"));
        QVERIFY(idle.back().valid());
        // The reply is read up to the board's end of stream, but the client's descriptor stays
        // open in the vector.
        QVERIFY(readToClose(idle.back()).startsWith(kHead)); // and left open
    }
    const UniqueFd late = slowClient(board.port, "GET / HTTP/1.1\r\n\r\n");
    QVERIFY(late.valid());
    QCOMPARE(readToClose(late), kHead + kRoot);

    QVERIFY2(!heardFrom(slow), "the client yet to ask was let go before an idle one");
    const QByteArray request = "GET /digital/4 HTTP/1.1\r\n\r\n";
    // Not being closed is not enough: the slow client now asks and must get a proper answer. Pin 4
    // reads 0 because this board is new.
    QCOMPARE(::send(slow.get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL), request.size());
    QCOMPARE(body(readToClose(slow)),
             QByteArray(R"({"return_value": 0, "id": "1", "name": "aRest", "connected": true})"
                        "\r\n"));
}

// Idle clients that come back the moment they are let go once filled the
// system's queue and kept a normal request waiting over 120 s.
void TestBoardProcess::reconnectingIdleClientsDoNotStarveOthers()
{
    RunningBoard board;
    IdleClients idle(board.port, 400);
    // Five requests in a row, so that one getting through by luck among the 400 idle clients does
    // not pass the test. Each must be answered in full.
    for (int i = 0; i < 5; ++i) {
        const UniqueFd fd = slowClient(board.port, "GET /id HTTP/1.1\r\n\r\n");
        QVERIFY(fd.valid());
        QCOMPARE(body(readToClose(fd)),
                 QByteArray(R"({"id": "1", "name": "aRest", "connected": true})"
                            "\r\n"));
    }
    QVERIFY(board.running());
}

// With its log unread, the board answers on: lines it cannot write are
// counted, and its memory does not grow with them.
void TestBoardProcess::answersEveryRequestWithTheLogUnread()
{
    BoardOnAPipe board;
    QVERIFY(board.port != 0);
    // The 400 digits make each log line long, so the unread pipe fills early: lines of 256 bytes
    // or more fill the 64 KiB a Linux pipe holds by default within 256 requests.
    const QByteArray request = "GET /digital/4/" + QByteArray(400, '1') + " HTTP/1.1\r\n\r\n";
    long rssBefore = 0;
    constexpr int kRequests = 10000;
    for (int i = 0; i < kRequests; ++i) {
        const UniqueFd fd = slowClient(board.port, request);
        QVERIFY(fd.valid());
        const QByteArray reply = readToClose(fd);
        if (!reply.startsWith(kHead))
            QFAIL(qPrintable("request " + QString::number(i) + " got " + reply.left(100)));
        // The baseline is taken late, when the pipe has long been full and start-up allocations
        // are over, so that only growth from unwritten lines counts.
        if (i == 2000)
            rssBefore = board.rssKiB();
    }
    const long rssAfter = board.rssKiB();
    // Were lines kept in memory, the 8000 or so after the baseline, at 256 bytes or more each,
    // would take about 2000 KiB, nearly twice the growth allowed here.
    QVERIFY2(rssAfter - rssBefore < 1024, qPrintable(QString("%1 KiB, then %2 KiB").arg(rssBefore).arg(rssAfter)));

    // Reading empties the pipe, after which the board can write its note about the dropped lines.
    const QByteArray log = board.readLog(" log lines dropped\n");
    QVERIFY2(log.contains(" log lines dropped\n"), log.right(300));
    // The first request's line must lead the log whole; it was written while the pipe still had
    // room.
    QVERIFY(log.startsWith(QByteArray::fromStdString(LogLine::of(request.toStdString())) + '\n'));
}

void TestBoardProcess::answersInTheNewerFormWhenAsked()
{
    RunningBoard board(
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--hardware"), QStringLiteral("esp8266")});
    // Naming the hardware changes two things: the "hardware" field appears before "connected", and
    // the empty variables lose their inner space.
    QCOMPARE(exchange(board.port, "GET / HTTP/1.1\r\n\r\n", WaitForReply),
             kHead
                 + R"({"variables": {}, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                   "\r\n");
    QCOMPARE(
        body(exchange(board.port, "GET /digital/4/1 HTTP/1.1\r\n\r\n", WaitForReply)),
        QByteArray(
            R"({"message": "Pin D4 set to 1", "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
            "\r\n"));
}

// The README's board, its temperature held still.
void TestBoardProcess::answersTheSketchItIsGiven()
{
    RunningBoard board({"--port", "0", "--name", "kitchen", "--variable", "temperature=21", "--variable", "humidity=40",
                        "--function", "led=1", "--variable", "voltage=3.3", "--variable", "status=led on"});
    const QByteArray trailer = R"("id": "1", "name": "kitchen", "connected": true})"
                               "\r\n";
    // The variables do not come in command-line order: status is listed before voltage although it
    // was given after it. The value 3.3 is printed with two decimals and an extra space in front.
    QCOMPARE(exchange(board.port, "GET / HTTP/1.1\r\n\r\n", WaitForReply),
             kHead + R"({"variables": {"temperature": 21, "humidity": 40, "status": "led on", "voltage":  3.30}, )"
                 + trailer);
    QCOMPARE(exchange(board.port, "GET /temperature HTTP/1.1\r\n\r\n", WaitForReply),
             kHead + R"({"temperature": 21, )" + trailer);
    QCOMPARE(exchange(board.port, "GET /led?params=1 HTTP/1.1\r\n\r\n", WaitForReply),
             kHead + R"({"return_value": 1, )" + trailer);
    QCOMPARE(exchange(board.port, "GET /voltage HTTP/1.1\r\n\r\n", WaitForReply),
             kHead + R"({"voltage":  3.30, )" + trailer);
    // The log travels through a pipe of its own and may arrive after the reply, so the check is
    // repeated until the line is there.
    QTRY_VERIFY2(board.log().contains("GET /led?params=1 -> 200\n"), board.log());
}

void TestBoardProcess::aDriftingVariableChangesOverTime()
{
    RunningBoard board({"--port", "0", "--hardware", "esp8266", "--variable", "temperature=21.5", "--drift",
                        "temperature", "--variable", "humidity=40"});
    // Anchored at both ends, so the reply must be this one object with exactly two decimals in its
    // value.
    const QRegularExpression record(R"(^\{"temperature": (-?[0-9]+\.[0-9][0-9]), "id": "1", "name": "aRest", )"
                                    R"("hardware": "esp8266", "connected": true\}\r\n$)");
    // Each call is a new request. A reply that does not fit comes back as text starting with
    // "not", which keeps the bad reply visible in the failure message.
    const auto temperature = [&] {
        const QByteArray reply = body(exchange(board.port, "GET /temperature HTTP/1.1\r\n\r\n", WaitForReply));
        const auto match = record.match(QString::fromLatin1(reply));
        return match.hasMatch() ? match.captured(1) : "not a number: " + QString::fromLatin1(reply);
    };
    const QString first = temperature();
    QVERIFY2(!first.startsWith("not"), qPrintable(first));
    QString now;
    // Asks again for up to 5 s until the printed value differs from the first; a change too small
    // for two decimals does not count. A malformed reply would differ as well, hence the check
    // that follows.
    QTRY_VERIFY2_WITH_TIMEOUT((now = temperature()) != first, qPrintable(now), 5000);
    QVERIFY2(!now.startsWith("not"), qPrintable(now));
    // Allows 20.45 to 22.55.
    QVERIFY(qAbs(now.toDouble() - 21.5) <= 1.05);
    // Only the variable named with --drift moves; the other keeps the value it was given.
    QCOMPARE(body(exchange(board.port, "GET /humidity HTTP/1.1\r\n\r\n", WaitForReply)),
             QByteArray(R"({"humidity": 40, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                        "\r\n"));
}

void TestBoardProcess::theProgramsClientReadsTheReplies_data()
{
    QTest::addColumn<QString>("path");
    // The rows write 200L because QTest requires the type of each value to match its column
    // exactly; a plain 200 is an int.
    QTest::addColumn<long>("status");
    QTest::addColumn<QByteArray>("reply");

    QTest::newRow("root") << QStringLiteral("/") << 200L << kRoot;
    QTest::newRow("mode")
        << QStringLiteral("/mode/13/o") << 200L
        << QByteArray(R"({"message": "Pin D13 set to output", "id": "1", "name": "aRest", "connected": true})"
                      "\r\n");
    // /irc answers like a function although the shared board was started without any --function.
    QTest::newRow("keypad code") << QStringLiteral("/irc?volume=551489775") << 200L
                                 << QByteArray(R"({"return_value": 1, "id": "1", "name": "aRest", "connected": true})"
                                               "\r\n");
    // Sends characters outside ASCII through the client. The board sets the pin to 0 and answers
    // in its usual form.
    QTest::newRow("typed Cyrillic")
        << QStringLiteral("/analog/4/пять") << 200L
        << QByteArray(R"({"message": "Pin D4 set to 0", "id": "1", "name": "aRest", "connected": true})"
                      "\r\n");
    QTest::newRow("id") << QStringLiteral("/id") << 200L
                        << QByteArray(R"({"id": "1", "name": "aRest", "connected": true})"
                                      "\r\n");
    QTest::newRow("unknown path") << QStringLiteral("/nothing/here") << 200L << kRoot;
}

void TestBoardProcess::theProgramsClientReadsTheReplies()
{
    QFETCH(QString, path);
    QFETCH(long, status);
    QFETCH(QByteArray, reply);

    // Goes through Http::get instead of exchange(), so the program's client and the board are
    // checked against each other.
    const auto result = Http::get("http://127.0.0.1:" + QString::number(m_board->port) + path);
    QVERIFY(result.opened);
    QCOMPARE(result.code, 0);
    QCOMPARE(result.status, status);
    QCOMPARE(result.body, reply);
}

void TestBoardProcess::logsEachRequestOnOneLine_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("write") << QByteArray("GET /digital/7/1 HTTP/1.1\r\n\r\n") << QByteArray("GET /digital/7/1 -> 200");
    QTest::newRow("raw target, not decoded")
        << QByteArray("GET /digital/%37 HTTP/1.1\r\n\r\n") << QByteArray("GET /digital/%37 -> 200");
    QTest::newRow("unknown") << QByteArray("GET /nope HTTP/1.0\r\n\r\n") << QByteArray("GET /nope -> 200");
    // Control bytes are written out as \x and two upper-case digits, so a request cannot put them
    // into the log as they are.
    QTest::newRow("control bytes") << QByteArray("GET /\x01\x7f HTTP/1.1\r\n\r\n")
                                   << QByteArray("GET /\\x01\\x7F -> 200");
    // The literal is split because a hex escape takes every hex digit after it: unsplit, \x9b
    // would swallow the 2 as well. Bytes that form no valid UTF-8 are shown one at a time.
    QTest::newRow("raw C1 bytes") << QByteArray("GET /\x9b"
                                                "2J\x85 HTTP/1.1\r\n\r\n")
                                  << QByteArray("GET /\\x9B2J\\x85 -> 200");
    // The same character as valid UTF-8: C2 9B decodes to U+009B and is logged as one code point,
    // not as two bytes.
    QTest::newRow("C1 as utf-8") << QByteArray("GET /\xc2\x9b"
                                               "2J HTTP/1.1\r\n\r\n")
                                 << QByteArray("GET /\\u009B2J -> 200");
    QTest::newRow("bidi override") << QByteArray("GET /\xe2\x80\xae"
                                                 "cba HTTP/1.1\r\n\r\n")
                                   << QByteArray("GET /\\u202Ecba -> 200");
    QTest::newRow("bidi isolate") << QByteArray("GET /\xe2\x81\xa7x HTTP/1.1\r\n\r\n")
                                  << QByteArray("GET /\\u2067x -> 200");
    // A backslash from the client is doubled, which keeps it distinct from the escapes the board
    // writes itself.
    QTest::newRow("backslash") << QByteArray("GET /a\\b HTTP/1.1\r\n\r\n") << QByteArray("GET /a\\\\b -> 200");
    QTest::newRow("zero-width space") << QByteArray("GET /id\xe2\x80\x8b HTTP/1.1\r\n\r\n")
                                      << QByteArray("GET /id\\u200B -> 200");
    QTest::newRow("line separator") << QByteArray("GET /\xe2\x80\xa8x HTTP/1.1\r\n\r\n")
                                    << QByteArray("GET /\\u2028x -> 200");
    // Code points above FFFF take the form \U with eight digits: F3 A0 80 81 is U+E0001.
    QTest::newRow("tag character") << QByteArray("GET /\xf3\xa0\x80\x81 HTTP/1.1\r\n\r\n")
                                   << QByteArray("GET /\\U000E0001 -> 200");
    QTest::newRow("other method") << QByteArray("DELETE /digital/7 HTTP/1.1\r\n\r\n")
                                  << QByteArray("DELETE /digital/7 -> 200");
    QTest::newRow("garbled line") << QByteArray("\x02zap\r\n\r\n") << QByteArray("\\x02zap -> 200");
    // "GET /" uses 5 of the kMaxShown bytes and letters fill the rest. Of 1005 bytes 749 are left
    // out, which leaves 256 shown; the literal 749 holds only while that is the limit.
    QTest::newRow("long target, cut") << "GET /" + QByteArray(1000, 'z') + " HTTP/1.1\r\n\r\n"
                                      << "GET /" + QByteArray(LogLine::kMaxShown - 5, 'z')
            + "\\[749 more bytes] -> 200";
}

void TestBoardProcess::logsEachRequestOnOneLine()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, line);

    exchange(m_board->port, request);
    // The line must stand alone between line ends. The second test covers a log that begins with
    // it, as when this row runs by itself, since RunningBoard has already taken the announcement
    // off.
    QTRY_VERIFY2(m_board->log().contains('\n' + line + '\n') || m_board->log().startsWith(line + '\n'), m_board->log());
}

void TestBoardProcess::survivesGarbage_data()
{
    QTest::addColumn<QByteArray>("request");
    // An Ending passed as int, which needs no registration as a metatype; survivesGarbage casts it
    // back.
    QTest::addColumn<int>("ending");
    QTest::addColumn<QByteArray>("statusLine"); // empty: whatever comes, if anything

    const QByteArray hello = raw("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03\x00\xff");
    QTest::newRow("tls hello") << hello << int(HalfClose) << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("tls hello, then waits") << hello << int(WaitForReply) << QByteArray("HTTP/1.1 200 OK");
    // No line end ever comes; the end of input tells the board that this is all there is.
    QTest::newRow("no line end, half-closed")
        << QByteArray("GET /digital/4/1") << int(HalfClose) << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("no blank line, waits")
        << QByteArray("GET /digital/4/1 HTTP/1.1\r\n") << int(WaitForReply) << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("bare LF") << QByteArray("GET /digital/4/1 HTTP/1.1\n\n") << int(WaitForReply)
                             << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("NUL in target") << raw("GET /\0\0 HTTP/1.1\r\n\r\n") << int(WaitForReply)
                                   << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("1 MiB line") << QByteArray(1 << 20, 'A') << int(WaitForReply) << QByteArray();
    // The request line is complete before the padding starts, so an answer is due however much of
    // the headers the board reads.
    QTest::newRow("100 KiB of headers") << "GET / HTTP/1.1\r\nX-Pad: " + QByteArray(100 << 10, 'p') + "\r\n\r\n"
                                        << int(WaitForReply) << QByteArray("HTTP/1.1 200 OK");
    QTest::newRow("silent, half-closed") << QByteArray() << int(HalfClose) << QByteArray();
    QTest::newRow("vanishes mid-line") << QByteArray("GET /digi") << int(Vanish) << QByteArray();
    // Writing to a connection the peer has reset can raise SIGPIPE, which ends a process that
    // neither ignores nor blocks it; the checks after the exchange would notice.
    QTest::newRow("vanishes after asking") << QByteArray("GET / HTTP/1.1\r\n\r\n") << int(Vanish) << QByteArray();
}

// Whatever one client does, the next one is answered.
void TestBoardProcess::survivesGarbage()
{
    QFETCH(QByteArray, request);
    QFETCH(int, ending);
    QFETCH(QByteArray, statusLine);

    const QByteArray reply = exchange(m_board->port, request, Ending(ending));
    if (!statusLine.isEmpty())
        QVERIFY2(reply.startsWith(statusLine + "\r\n"), reply.left(200));
    // The real test: the same board must still serve an ordinary client after whatever the row
    // did.
    QCOMPARE(body(exchange(m_board->port, "GET / HTTP/1.1\r\n\r\n", WaitForReply)), kRoot);
    QVERIFY(m_board->running());
}

void TestBoardProcess::listensWhereTold_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("shown");

    // The option is a bare literal in a QString column; QTest's overload for const char * stores
    // it as a QString.
    QTest::newRow("another loopback address") << "--address" << QStringLiteral("127.0.0.2") << QByteArray("127.0.0.2");
    // The announcement puts an IPv6 address in brackets, which sets its colons apart from the one
    // before the port.
    QTest::newRow("IPv6 loopback") << "--address" << QStringLiteral("::1") << QByteArray("[::1]");
    QTest::newRow("bind") << "--bind" << QStringLiteral("127.0.0.3") << QByteArray("127.0.0.3");
}

void TestBoardProcess::listensWhereTold()
{
    QFETCH(QString, option);
    QFETCH(QString, address);
    QFETCH(QByteArray, shown);

    QTcpServer probe;
    if (!probe.listen(QHostAddress(address), 0))
        QSKIP("this machine cannot listen on that loopback address");
    probe.close();

    RunningBoard board({option, address, QStringLiteral("--port"), QStringLiteral("0")});
    // Compares the whole line, using the port read from it, so extra text around the address
    // fails.
    QCOMPARE(board.firstLine(), "Listening on " + shown + ':' + QByteArray::number(board.port));
    QCOMPARE(body(exchange(QHostAddress(address), board.port, "GET / HTTP/1.1\r\n\r\n")), kRoot);
}

void TestBoardProcess::refusesAPortInUse()
{
    // Keeps listening until the test ends, so the port the OS picked stays taken while the board
    // tries it.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
    QProcess board;
    board.start(QStringLiteral(KORVANE_BOARD_EXE), {QStringLiteral("--port"), QString::number(holder.serverPort())});
    QVERIFY(board.waitForFinished(10000));
    // A port that cannot be had exits with 1; a bad command line, tested below, exits with 2.
    QCOMPARE(board.exitCode(), 1);
    QVERIFY2(board.readAllStandardError().contains("cannot listen on 127.0.0.1 port"), "no reason given");
}

void TestBoardProcess::readsItsCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("says");

    QTest::newRow("help") << QStringList {"--help"} << 0 << QByteArray("--port N");
    // Ports end at 65535. The message must repeat the text as it was given, not a number wrapped
    // to 16 bits.
    QTest::newRow("port out of range") << QStringList {"--port", "70000"} << 2 << QByteArray("bad port 70000");
    QTest::newRow("unknown option") << QStringList {"--frobnicate"} << 2 << QByteArray("unknown option --frobnicate");
    QTest::newRow("bad hardware name") << QStringList {"--hardware", "a b"} << 2 << QByteArray("bad hardware name a b");
    // --drift must name a variable that was defined, and none is here.
    QTest::newRow("drift of nothing") << QStringList {"--drift", "t"} << 2 << QByteArray("--drift t: no such variable");
    QTest::newRow("serial and a port") << QStringList {"--serial", "--port", "1"} << 2
                                       << QByteArray("--serial takes no --port");
    QTest::newRow("help names the sketch options")
        << QStringList {"--help"} << 0 << QByteArray("--variable NAME=VALUE");
}

void TestBoardProcess::readsItsCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, says);

    // Started directly rather than as a RunningBoard, which would wait for an announcement; these
    // runs must end by themselves.
    QProcess board;
    board.start(QStringLiteral(KORVANE_BOARD_EXE), args);
    QVERIFY(board.waitForFinished(10000));
    QCOMPARE(board.exitCode(), exitCode);
    // Both streams are joined because the rows do not say which one carries the text.
    QVERIFY((board.readAllStandardOutput() + board.readAllStandardError()).contains(says));
}

// Provides a QCoreApplication for the processes and sockets but needs no display.
QTEST_GUILESS_MAIN(TestBoardProcess)
#include "tst_board_process.moc"
