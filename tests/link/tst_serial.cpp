#include "link/RequestQueue.h"
#include "link/Serial.h"
#include "tests/link/SerialBoards.h"

#include <QSerialPort>
#include <QTest>
#include <QTimer>

#include <grp.h>
#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

const QByteArray kOneSet = R"({"message": "Pin D13 set to 1", "id": "1", "name": "aRest", "connected": true})";

// Short limits, so that a test waits them out.
RequestQueue::Settings shortLimits()
{
    RequestQueue::Settings settings;
    settings.serial.stallTimeout = 1s;
    settings.serial.totalTimeout = 3s;
    return settings;
}

struct Outcome {
    Serial::Result result;
    QString text;
};

// One command through the queue, as the window sends it, to its end.
Outcome command(RequestQueue &queue, const QString &port, const QString &path, qint32 baud = 115200)
{
    BoardRequest *request = queue.serial(port, baud, path);
    Outcome outcome;
    bool done = false;
    QObject::connect(request, &BoardRequest::finished, &queue, [&] {
        outcome.result = request->serialResult();
        outcome.text = Serial::outcomeText(outcome.result, queue.settings().serial);
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 30000))
        outcome.text = QStringLiteral("never finished");
    return outcome;
}

// Answers each command with its own bytes as a record, so a test sees what came.
ScriptedBoard::Answer echo(const QByteArray &arrived)
{
    if (arrived.startsWith('\r'))
        return {ScriptedBoard::kRecord};
    return {R"({"got": ")" + arrived.chopped(1)
            + R"("})"
              "\r\n"};
}

} // namespace

class SerialTest : public QObject
{
    Q_OBJECT

private slots:
    void namesAPortOnlyForADevicePath_data();
    void namesAPortOnlyForADevicePath();
    void takesOnlyARateForARate_data();
    void takesOnlyARateForARate();
    void aShownCommandSendsAgain_data();
    void aShownCommandSendsAgain();

    void wakesTheBoardOnceAndWritesEachCommandWhole();
    void readsALineThatComesSlowlyToItsEnd();
    void waitsForABoardThatResetsOnOpening();
    void reopensForAnotherRateOrAfterLettingGo();
    void givesUpOnSilence_data();
    void givesUpOnSilence();
    void givesUpOnABoardThatNeverEnds();
    void cutsALineAtItsLimit_data();
    void cutsALineAtItsLimit();
    void aPulledCableClosesThePort();
    void aCancelEndsAtOnceAndTheNextCommandIsAnswered();
    void saysWhyAPortDoesNotOpen();
    void namesTheGroupThatMayOpenAPort();
    void answersAsTheSimulatorDoes();
};

void SerialTest::namesAPortOnlyForADevicePath_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port"); // null: a network host

    QTest::newRow("USB modem") << "/dev/ttyACM0"
                               << "/dev/ttyACM0";
    QTest::newRow("USB adapter") << "/dev/ttyUSB1"
                                 << "/dev/ttyUSB1";
    QTest::newRow("by id") << "/dev/serial/by-id/usb-Arduino_Uno"
                           << "/dev/serial/by-id/usb-Arduino_Uno";
    QTest::newRow("the folder alone") << "/dev/" << QString();
    QTest::newRow("address") << "192.168.4.1" << QString();
    QTest::newRow("name") << "board.local" << QString();
    // Windows' names are host names here.
    QTest::newRow("COM3") << "COM3" << QString();
    QTest::newRow("relative") << "dev/ttyACM0" << QString();
}

void SerialTest::namesAPortOnlyForADevicePath()
{
    QFETCH(QString, host);
    QFETCH(QString, port);
    QCOMPARE(Serial::portNamed(host).value_or(QString()), port);
}

void SerialTest::takesOnlyARateForARate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("guessed");

    QTest::newRow("115200") << "115200" << 115200 << false;
    QTest::newRow("9600") << "9600" << 9600 << false;
    QTest::newRow("74880") << "74880" << 74880 << false;
    QTest::newRow("the network port left in the box") << "8080" << 115200 << true;
    QTest::newRow("empty") << "" << 115200 << true;
    QTest::newRow("words") << "быстро" << 115200 << true;
    QTest::newRow("negative") << "-9600" << 115200 << true;
}

void SerialTest::takesOnlyARateForARate()
{
    QFETCH(QString, text);
    QFETCH(int, rate);
    QFETCH(bool, guessed);
    const Serial::Baud baud = Serial::baudRate(text);
    QCOMPARE(baud.rate, rate);
    QCOMPARE(baud.guessed, guessed);
}

void SerialTest::aShownCommandSendsAgain_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");

    QTest::newRow("a path") << "/dev/ttyACM0"
                            << "/digital/13/1";
    QTest::newRow("a query") << "/dev/ttyACM0"
                             << "/irc?volume=20DF10EF";
    QTest::newRow("spaces in it") << "/dev/ttyUSB0"
                                  << "/led?params=a b";
    QTest::newRow("CR alone") << "/dev/ttyACM0"
                              << "";
}

// What the URL box and the log show reads back as the same command.
void SerialTest::aShownCommandSendsAgain()
{
    QFETCH(QString, port);
    QFETCH(QString, path);
    const std::optional<Serial::Target> target = Serial::parseTarget(Serial::targetText(port, path));
    QVERIFY(target);
    QCOMPARE(target->port, port);
    QCOMPARE(target->path, path);
    QVERIFY(!Serial::parseTarget(QStringLiteral("http://127.0.0.1:8080/digital/13/1")));
}

// CR CR once, when the port opens; then each command, CR included, in one write.
void SerialTest::wakesTheBoardOnceAndWritesEachCommandWhole()
{
    ScriptedBoard board(echo);
    RequestQueue queue(shortLimits());
    const Outcome first = command(queue, board.path, QStringLiteral("/digital/13/1"));
    QCOMPARE(first.text, QStringLiteral("ответ"));
    QCOMPARE(first.result.reply, QByteArray(R"({"got": "/digital/13/1"})"));
    const Outcome second = command(queue, board.path, QStringLiteral("/mode/13/o"));
    QCOMPARE(second.result.reply, QByteArray(R"({"got": "/mode/13/o"})"));
    const Outcome record = command(queue, board.path, QString());
    QCOMPARE(record.result.reply + "\r\n", ScriptedBoard::kRecord);
    QCOMPARE(board.arrived(), (QList<QByteArray> {"\r\r", "/digital/13/1\r", "/mode/13/o\r", "\r"}));
}

// A slow line brings the reply a byte at a time: the reader waits for CR LF.
void SerialTest::readsALineThatComesSlowlyToItsEnd()
{
    ScriptedBoard board([](const QByteArray &arrived) {
        if (arrived.startsWith('\r'))
            return ScriptedBoard::Answer {ScriptedBoard::kRecord};
        return ScriptedBoard::Answer {kOneSet + "\r\n", 1, 2ms};
    });
    RequestQueue queue(shortLimits());
    const Outcome outcome = command(queue, board.path, QStringLiteral("/digital/13/1"));
    QCOMPARE(outcome.text, QStringLiteral("ответ"));
    QCOMPARE(outcome.result.reply, kOneSet);
}

// An Uno resets when its port opens and answers only once it is up: the
// first command waits for the record that CR CR asked for.
void SerialTest::waitsForABoardThatResetsOnOpening()
{
    std::atomic<bool> up = false;
    ScriptedBoard board([&up](const QByteArray &arrived) {
        if (arrived.startsWith('\r')) {
            up = true;
            return ScriptedBoard::Answer {ScriptedBoard::kRecord, 0, 0ms, false, 1500ms};
        }
        // Still booting, it would have lost the command.
        return up ? echo(arrived) : ScriptedBoard::Answer {};
    });
    RequestQueue queue(shortLimits());
    const Outcome outcome = command(queue, board.path, QStringLiteral("/digital/13/1"));
    QCOMPARE(outcome.text, QStringLiteral("ответ"));
    QCOMPARE(outcome.result.reply, QByteArray(R"({"got": "/digital/13/1"})"));
    QVERIFY2(outcome.result.elapsed >= 1500ms, "written before the board was up");
}

void SerialTest::reopensForAnotherRateOrAfterLettingGo()
{
    ScriptedBoard board(echo);
    RequestQueue queue(shortLimits());
    QCOMPARE(command(queue, board.path, QStringLiteral("/a"), 115200).text, QStringLiteral("ответ"));
    QCOMPARE(command(queue, board.path, QStringLiteral("/b"), 115200).text, QStringLiteral("ответ"));
    QCOMPARE(command(queue, board.path, QStringLiteral("/c"), 9600).text, QStringLiteral("ответ"));
    // The window names a network host: the port is let go, then opened again.
    queue.keepSerial({}, 0);
    QCOMPARE(command(queue, board.path, QStringLiteral("/d"), 9600).text, QStringLiteral("ответ"));
    QCOMPARE(board.arrived(), (QList<QByteArray> {"\r\r", "/a\r", "/b\r", "\r\r", "/c\r", "\r\r", "/d\r"}));
}

void SerialTest::givesUpOnSilence_data()
{
    QTest::addColumn<QByteArray>("part");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("nothing") << QByteArray() << QStringLiteral("нет данных 1 с");
    QTest::newRow("a part") << QByteArray(R"({"message": "Pin D13)") << QStringLiteral("часть ответа, нет данных 1 с");
}

void SerialTest::givesUpOnSilence()
{
    QFETCH(QByteArray, part);
    QFETCH(QString, outcome);
    ScriptedBoard board([part](const QByteArray &arrived) {
        return arrived.startsWith('\r') ? ScriptedBoard::Answer {ScriptedBoard::kRecord} : ScriptedBoard::Answer {part};
    });
    RequestQueue queue(shortLimits());
    const Outcome silent = command(queue, board.path, QStringLiteral("/digital/13/1"));
    QCOMPARE(silent.text, outcome);
    QCOMPARE(silent.result.reply, part);
    QVERIFY(!silent.result.replied);
}

// A board that sends a byte now and then, never CR LF: the total limit ends it.
void SerialTest::givesUpOnABoardThatNeverEnds()
{
    ScriptedBoard board([](const QByteArray &arrived) {
        if (arrived.startsWith('\r'))
            return ScriptedBoard::Answer {ScriptedBoard::kRecord};
        return ScriptedBoard::Answer {QByteArray(100, 'x'), 1, 100ms};
    });
    RequestQueue queue(shortLimits());
    const Outcome endless = command(queue, board.path, QStringLiteral("/digital/13/1"));
    QCOMPARE(endless.text, QStringLiteral("часть ответа, превышено время 3 с"));
    QVERIFY(endless.result.reply.startsWith("xxx"));
}

void SerialTest::cutsALineAtItsLimit_data()
{
    QTest::addColumn<qsizetype>("size");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<qsizetype>("kept");

    const qsizetype mib16 = qsizetype(16) * 1024 * 1024;
    QTest::newRow("16 MiB") << mib16 << QStringLiteral("ответ") << mib16;
    QTest::newRow("a byte more") << mib16 + 1 << QStringLiteral("ответ обрезан на 16 МиБ") << mib16;
    QTest::newRow("a MiB more") << mib16 + qsizetype(1024) * 1024 << QStringLiteral("ответ обрезан на 16 МиБ") << mib16;
}

// The line up to the limit is the reply; the rest is left, and the next
// command still gets its own reply.
void SerialTest::cutsALineAtItsLimit()
{
    QFETCH(qsizetype, size);
    QFETCH(QString, outcome);
    QFETCH(qsizetype, kept);
    ScriptedBoard board([size](const QByteArray &arrived) {
        if (arrived.startsWith('\r'))
            return ScriptedBoard::Answer {ScriptedBoard::kRecord};
        if (arrived == "/big\r")
            return ScriptedBoard::Answer {QByteArray(size, 'v') + "\r\n"};
        return echo(arrived);
    });
    RequestQueue queue; // the program's own limits: 16 MiB takes its time under a sanitizer
    const Outcome big = command(queue, board.path, QStringLiteral("/big"));
    QCOMPARE(big.text, outcome);
    QCOMPARE(big.result.reply.size(), kept);
    QVERIFY(big.result.reply.count('v') == kept);
    const Outcome next = command(queue, board.path, QStringLiteral("/digital/13"));
    QCOMPARE(next.result.reply, QByteArray(R"({"got": "/digital/13"})"));
}

// The line goes mid-reply: what came is kept, the port is closed, and the
// next command opens it again, which fails while it is gone.
void SerialTest::aPulledCableClosesThePort()
{
    ScriptedBoard board([](const QByteArray &arrived) {
        if (arrived.startsWith('\r'))
            return ScriptedBoard::Answer {ScriptedBoard::kRecord};
        return ScriptedBoard::Answer {kOneSet.left(20), 10, 100ms, true};
    });
    RequestQueue queue(shortLimits());
    const Outcome pulled = command(queue, board.path, QStringLiteral("/digital/13/1"));
    QCOMPARE(pulled.text, QStringLiteral("часть ответа, порт закрыт"));
    QCOMPARE(pulled.result.reply, kOneSet.left(20));
    QVERIFY(pulled.result.elapsed < 1s); // not the stall limit
    QCOMPARE(command(queue, board.path, QStringLiteral("/digital/13")).text, QStringLiteral("нет порта ") + board.path);
}

void SerialTest::aCancelEndsAtOnceAndTheNextCommandIsAnswered()
{
    std::atomic<int> commands = 0;
    ScriptedBoard board([&commands](const QByteArray &arrived) {
        if (arrived.startsWith('\r'))
            return ScriptedBoard::Answer {ScriptedBoard::kRecord};
        // The first command is answered slowly, and cancelled while its reply comes.
        if (commands++ == 0)
            return ScriptedBoard::Answer {kOneSet + "\r\n", 5, 20ms};
        return echo(arrived);
    });
    RequestQueue queue; // the program's own limits
    BoardRequest *slow = queue.serial(board.path, 115200, QStringLiteral("/digital/13/1"));
    bool cancelled = false;
    connect(slow, &BoardRequest::finished, this, [&] { cancelled = slow->isCancelled(); });
    QTRY_COMPARE(commands.load(), 1);
    slow->abort();
    QVERIFY(cancelled); // at once, not when the worker hears of it
    // What is left of the cancelled reply does not pass for the next one's.
    const Outcome next = command(queue, board.path, QStringLiteral("/digital/13"));
    QCOMPARE(next.text, QStringLiteral("ответ"));
    QCOMPARE(next.result.reply, QByteArray(R"({"got": "/digital/13"})"));
}

void SerialTest::saysWhyAPortDoesNotOpen()
{
    RequestQueue queue(shortLimits());
    QCOMPARE(command(queue, QStringLiteral("/dev/ttyKORVANE9"), QStringLiteral("/")).text,
             QStringLiteral("нет порта /dev/ttyKORVANE9"));

    ScriptedBoard board(echo);
    QSerialPort other(board.path);
    QVERIFY(other.open(QIODevice::ReadWrite));
    QCOMPARE(command(queue, board.path, QStringLiteral("/")).text,
             QStringLiteral("порт %1 занят другой программой").arg(board.path));
    other.close();
    QCOMPARE(command(queue, board.path, QStringLiteral("/")).text, QStringLiteral("ответ"));
}

// On Debian a serial port belongs to the group dialout: a user not in it
// (or added since logging in) is told so.
void SerialTest::namesTheGroupThatMayOpenAPort()
{
    if (::geteuid() != 0)
        QSKIP("taking another user's rights needs root");
    const group *dialout = ::getgrnam("dialout");
    if (!dialout)
        QSKIP("no group dialout here");
    ScriptedBoard board(echo);
    const QByteArray path = board.path.toLocal8Bit();
    // In a user namespace of our own, root owns no such group.
    if (::chown(path.constData(), 0, dialout->gr_gid) != 0 || ::chmod(path.constData(), 0660) != 0)
        QSKIP("the line cannot be given to dialout here");

    std::vector<gid_t> groups(std::max(0, ::getgroups(0, nullptr)));
    groups.resize(std::max(0, ::getgroups(int(groups.size()), groups.data())));
    const gid_t egid = ::getegid();
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    QString text;
    if (dropped) {
        RequestQueue queue(shortLimits());
        text = command(queue, board.path, QStringLiteral("/")).text;
    }
    QVERIFY(::seteuid(0) == 0 && ::setegid(egid) == 0 && ::setgroups(groups.size(), groups.data()) == 0);
    if (!dropped)
        QSKIP("no other user to be here");
    QCOMPARE(text, QStringLiteral("нет доступа к %1: добавьте себя в группу dialout и войдите снова").arg(board.path));
}

// The simulator's own serial loop, which reads as the library's does.
void SerialTest::answersAsTheSimulatorDoes()
{
    SimulatedBoard board({"--serial"});
    QVERIFY2(board.where.startsWith(u"/dev/"), qPrintable(board.where));
    RequestQueue queue(shortLimits());
    QCOMPARE(command(queue, board.where, QStringLiteral("/mode/13/o")).result.reply,
             QByteArray(R"({"message": "Pin D13 set to output", "id": "1", "name": "aRest", "connected": true})"));
    QCOMPARE(command(queue, board.where, QStringLiteral("/digital/13/1")).result.reply, kOneSet);
    QCOMPARE(command(queue, board.where, QStringLiteral("/digital/13")).result.reply,
             QByteArray(R"({"return_value": 1, "id": "1", "name": "aRest", "connected": true})"));
    // Each command came whole: the log has one line for each, CR included.
    QTRY_COMPARE(board.log(), QByteArray("\\x0D\\x0D\n/mode/13/o\\x0D\n/digital/13/1\\x0D\n/digital/13\\x0D\n"));
}

QTEST_GUILESS_MAIN(SerialTest)
#include "tst_serial.moc"
