#include "net/TcpListener.h"
#include "net/UniqueFd.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#ifndef KORVANE_BOARD_EXE
#error "KORVANE_BOARD_EXE names the simulator executable (set in tests/CMakeLists.txt)"
#endif

namespace {

const QStringList kSketch {"--name",     "kitchen",     "--variable", "temperature=24", "--variable", "humidity=40",
                           "--variable", "voltage=3.3", "--variable", "status=led on",  "--function", "led=1"};
const QByteArray kTrailer = R"("id": "1", "name": "kitchen", "connected": true})"
                            "\r\n";

// The simulator in a process of its own, told `args`; its first line says
// where it is, the rest is its log.
class Board
{
public:
    explicit Board(const QStringList &args)
    {
        m_process.start(QStringLiteral(KORVANE_BOARD_EXE), args);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
        const QByteArray first = m_process.readLine().trimmed();
        where = first.startsWith("Listening on ") ? first.mid(13) : QByteArray();
    }
    ~Board()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    QByteArray log()
    {
        m_log += m_process.readAllStandardOutput();
        return m_log;
    }

    QByteArray where; // "/dev/pts/N", or "127.0.0.1:PORT"

private:
    QProcess m_process;
    QByteArray m_log;
};

// The client's end of a board's serial line, raw, as a program opens a port.
class Line
{
public:
    explicit Line(const QByteArray &path)
        : m_fd(::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        termios mode {};
        if (m_fd.valid() && ::tcgetattr(m_fd.get(), &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(m_fd.get(), TCSANOW, &mode);
        }
    }
    bool valid() const { return m_fd.valid(); }

    // All of `bytes` in one write.
    bool write(const QByteArray &bytes) const
    {
        return ::write(m_fd.get(), bytes.constData(), size_t(bytes.size())) == bytes.size();
    }
    // One reply: what comes up to its CR LF, however it is cut (at most 10 s).
    QByteArray reply()
    {
        const QDeadlineTimer deadline(10000);
        qsizetype end;
        while ((end = m_pending.indexOf("\r\n")) < 0 && !deadline.hasExpired()) {
            pollfd p {m_fd.get(), POLLIN, 0};
            if (::poll(&p, 1, int(deadline.remainingTime())) != 1)
                break;
            char chunk[256];
            const auto n = ::read(m_fd.get(), chunk, sizeof chunk);
            if (n <= 0)
                break;
            m_pending.append(chunk, n);
        }
        QByteArray out = end < 0 ? m_pending : m_pending.left(end + 2);
        m_pending.remove(0, out.size());
        return out;
    }
    QByteArray command(const QByteArray &bytes) { return write(bytes) ? reply() : QByteArray("not written"); }
    // Whatever has come beyond the replies read, waiting `ms` for it.
    QByteArray more(int ms)
    {
        pollfd p {m_fd.get(), POLLIN, 0};
        char chunk[256];
        if (::poll(&p, 1, ms) == 1) {
            const auto n = ::read(m_fd.get(), chunk, sizeof chunk);
            if (n > 0)
                m_pending.append(chunk, n);
        }
        return m_pending;
    }

private:
    UniqueFd m_fd;
    QByteArray m_pending;
};

// The body the same board answers over HTTP.
QByteArray httpBody(const QByteArray &where, const QByteArray &path)
{
    const UniqueFd fd = TcpListener::connectLoopback(quint16(where.mid(where.lastIndexOf(':') + 1).toUInt()));
    const QByteArray request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
    if (!fd.valid() || ::send(fd.get(), request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
        return "no exchange";
    QByteArray reply;
    char chunk[4096];
    pollfd ready {fd.get(), POLLIN, 0};
    for (ssize_t n; ::poll(&ready, 1, 10000) == 1 && (n = ::recv(fd.get(), chunk, sizeof chunk, 0)) > 0;)
        reply.append(chunk, n);
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

} // namespace

class TestBoardSerial : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answersAsOverHttp_data();
    void answersAsOverHttp();
    void answersWhatHasArrived_data();
    void answersWhatHasArrived();
    void aLoneCrAnswersTheRecord();
    void logsEachCommand();

private:
    std::unique_ptr<Board> m_serial;
    std::unique_ptr<Board> m_http;
    std::unique_ptr<Line> m_line;
};

void TestBoardSerial::initTestCase()
{
    m_serial = std::make_unique<Board>(QStringList {"--serial"} + kSketch);
    QVERIFY2(m_serial->where.startsWith("/dev/"), m_serial->where);
    m_line = std::make_unique<Line>(m_serial->where);
    QVERIFY(m_line->valid());
    m_http = std::make_unique<Board>(QStringList {"--port", "0"} + kSketch);
    QVERIFY2(m_http->where.startsWith("127.0.0.1:"), m_http->where);
}

void TestBoardSerial::cleanupTestCase()
{
    m_line.reset();
    m_serial.reset();
    m_http.reset();
}

void TestBoardSerial::answersAsOverHttp_data()
{
    QTest::addColumn<QByteArray>("path");

    // In this order on both boards, so that their pins agree.
    for (const char *path : {"/mode/13/o",
                             "/digital/13/1",
                             "/digital/13",
                             "/digital/13/0",
                             "/digital/13/r",
                             "/mode/4/i",
                             "/digital/4",
                             "/analog/12/100",
                             "/analog/12",
                             "/analog/12/-5",
                             "/digital/5/1",
                             "/digital/a",
                             "/analog/a",
                             "/mode/13/x",
                             "/irc?volume=20DF10EF",
                             "/irc?volume=551489775",
                             "/irc?volume=0",
                             "/",
                             "/id",
                             "/temperature",
                             "/humidity",
                             "/voltage",
                             "/status",
                             "/led?params=1",
                             "/led",
                             "/nothing",
                             "/Temperature"})
        QTest::newRow(path) << QByteArray(path);
}

// The path and CR in one write: the body HTTP gets, byte for byte, with no head.
void TestBoardSerial::answersAsOverHttp()
{
    QFETCH(QByteArray, path);

    const QByteArray overHttp = httpBody(m_http->where, path);
    QVERIFY2(overHttp.endsWith(kTrailer), overHttp);
    QCOMPARE(m_line->command(path + '\r'), overHttp);
}

void TestBoardSerial::answersWhatHasArrived_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("firstReply");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QByteArray>("secondReply");
    QTest::addColumn<int>("level"); // of pin 13 afterwards

    const QByteArray root
        = R"({"variables": {"temperature": 24, "humidity": 40, "status": "led on", "voltage":  3.30}, )" + kTrailer;
    // A command without its CR gets the record's tail; the CR, coming later, is a command of its own.
    QTest::newRow("CR in a second write") << QByteArray("/digital/13/1") << kTrailer << QByteArray("\r") << root << 0;
    QTest::newRow("value in a second write")
        << QByteArray("/digital/13/") << kTrailer << QByteArray("1\r") << root << 0;
    QTest::newRow("word cut") << QByteArray("/digi") << root << QByteArray("tal/13/1\r") << root << 0;
    QTest::newRow("variable without its CR") << QByteArray("/temperature") << root << QByteArray("\r") << root << 0;
    // CR LF in one write: one command, one reply; the LF is never answered.
    QTest::newRow("CR LF") << QByteArray("/digital/13/1\r\n") << R"({"message": "Pin D13 set to 1", )" + kTrailer
                           << QByteArray("/digital/13\r") << R"({"return_value": 1, )" + kTrailer << 1;
    QTest::newRow("LF alone ends nothing") << QByteArray("/digital/13/1\n") << kTrailer << QByteArray("/digital/13\r")
                                           << R"({"return_value": 0, )" + kTrailer << 0;
}

// Each piece once the reply to the one before has come, as a board's
// client with a gap between its writes sees it.
void TestBoardSerial::answersWhatHasArrived()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, firstReply);
    QFETCH(QByteArray, second);
    QFETCH(QByteArray, secondReply);
    QFETCH(int, level);

    Board board(QStringList {"--serial"} + kSketch);
    Line line(board.where);
    QVERIFY(line.valid());
    QCOMPARE(line.command(first), firstReply);
    QCOMPARE(line.command(second), secondReply);
    // Pin 13 stays as it was unless a whole command wrote it.
    QCOMPARE(line.command("/digital/13\r"), R"({"return_value": )" + QByteArray::number(level) + ", " + kTrailer);
    QCOMPARE(line.more(50), QByteArray());
}

// The way a client wakes a board and learns what it is: CR, or two.
void TestBoardSerial::aLoneCrAnswersTheRecord()
{
    Board board({"--serial", "--hardware", "esp8266", "--id", "esp01"});
    Line line(board.where);
    QVERIFY(line.valid());
    const QByteArray root
        = R"({"variables": {}, "id": "esp01", "name": "aRest", "hardware": "esp8266", "connected": true})"
          "\r\n";
    QCOMPARE(line.command("\r"), root);
    QCOMPARE(line.command("\r\r"), root);
    QCOMPARE(line.more(50), QByteArray());
    QCOMPARE(line.command("/id\r"),
             QByteArray(R"({"id": "esp01", "name": "aRest", "hardware": "esp8266", "connected": true})"
                        "\r\n"));
}

void TestBoardSerial::logsEachCommand()
{
    Board board({"--serial"});
    Line line(board.where);
    QVERIFY(line.valid());
    QVERIFY(line.command("/digital/4/1\r").startsWith("{"));
    QVERIFY(line.command("/digital/4").startsWith("\""));
    QVERIFY(line.command("\r\n").startsWith("{"));
    QTRY_COMPARE(board.log(), QByteArray("/digital/4/1\\x0D\n/digital/4\n\\x0D\\x0A\n"));
}

QTEST_GUILESS_MAIN(TestBoardSerial)
#include "tst_board_serial.moc"
