#include "BoardOptions.h"
#include "BoardBytes.h"
#include "RequestLine.h"
#include "RequestTarget.h"

#include <QTest>

// What the simulator makes of the bytes and arguments it is given, before
// any pin is touched.
class TestBoardInput : public QObject
{
    Q_OBJECT

private slots:
    void decodesPercentEscapes_data();
    void decodesPercentEscapes();
    void parsesRequestLines_data();
    void parsesRequestLines();
    void logsControlBytesEscaped_data();
    void logsControlBytesEscaped();
    void readsTheCommandLine_data();
    void readsTheCommandLine();
};

void TestBoardInput::decodesPercentEscapes_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("decoded");

    QTest::newRow("upper hex") << QByteArray("%4A") << QByteArray("J");
    QTest::newRow("lower hex") << QByteArray("%4a") << QByteArray("J");
    QTest::newRow("nul") << QByteArray("a%00b") << raw("a\0b");
    QTest::newRow("high byte") << QByteArray("%FF") << QByteArray("\xff");
    QTest::newRow("not hex") << QByteArray("%G1") << QByteArray("%G1");
    QTest::newRow("one digit at the end") << QByteArray("x%4") << QByteArray("x%4");
    QTest::newRow("percent at the end") << QByteArray("100%") << QByteArray("100%");
    QTest::newRow("escaped percent then digits") << QByteArray("%2541") << QByteArray("%41");
    QTest::newRow("double percent") << QByteArray("%%41") << QByteArray("%A");
}

void TestBoardInput::decodesPercentEscapes()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, decoded);
    QCOMPARE(bytes(RequestTarget::percentDecode(text(raw))), decoded);
}

void TestBoardInput::parsesRequestLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("HTTP/1.1") << QByteArray("GET /digital/4/1 HTTP/1.1") << true << QByteArray("GET") << QByteArray("/digital/4/1");
    QTest::newRow("HTTP/1.0") << QByteArray("GET /x HTTP/1.0") << true << QByteArray("GET") << QByteArray("/x");
    QTest::newRow("no version") << QByteArray("GET /") << true << QByteArray("GET") << QByteArray("/");
    QTest::newRow("extra spaces") << QByteArray("GET  /x   HTTP/1.1") << true << QByteArray("GET") << QByteArray("/x");
    QTest::newRow("other method") << QByteArray("POST / HTTP/1.1") << true << QByteArray("POST") << QByteArray("/");
    QTest::newRow("raw bytes in target") << QByteArray("GET /\xd0\x9f\x01 HTTP/1.1") << true << QByteArray("GET")
                                         << QByteArray("/\xd0\x9f\x01");
    QTest::newRow("empty") << QByteArray() << false << QByteArray() << QByteArray();
    QTest::newRow("method only") << QByteArray("GET") << false << QByteArray() << QByteArray();
    QTest::newRow("lower-case method") << QByteArray("get / HTTP/1.1") << false << QByteArray() << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("GET / FTP/1.0") << false << QByteArray() << QByteArray();
    QTest::newRow("trailing word") << QByteArray("GET / HTTP/1.1 x") << false << QByteArray() << QByteArray();
    QTest::newRow("binary") << raw("\x16\x03\x01\x02\x00\x01") << false << QByteArray() << QByteArray();
}

void TestBoardInput::parsesRequestLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, target);

    const auto parsed = RequestLine::parse(text(line));
    QCOMPARE(parsed.has_value(), valid);
    if (parsed) {
        QCOMPARE(bytes(parsed->method), method);
        QCOMPARE(bytes(parsed->target), target);
    }
}

void TestBoardInput::logsControlBytesEscaped_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("printed");

    QTest::newRow("plain") << QByteArray("/irc?volume=20DF10EF") << QByteArray("/irc?volume=20DF10EF");
    QTest::newRow("escapes stay escaped") << QByteArray("/a%20b") << QByteArray("/a%20b");
    QTest::newRow("tab") << QByteArray("/a\tb") << QByteArray("/a\\x09b");
    QTest::newRow("line ends") << QByteArray("/\r\n") << QByteArray("/\\x0D\\x0A");
    QTest::newRow("nul and del") << raw("/\0\x7f") << QByteArray("/\\x00\\x7F");
    QTest::newRow("utf-8 as is") << QByteArray("/\xd0\x9f") << QByteArray("/\xd0\x9f");
}

void TestBoardInput::logsControlBytesEscaped()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, printed);
    QCOMPARE(bytes(RequestLine::printable(text(raw))), printed);
}

void TestBoardInput::readsTheCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("refused");

    const QString local = QStringLiteral("127.0.0.1");
    QTest::newRow("defaults") << QStringList() << local << 8080 << false << false;
    QTest::newRow("port") << QStringList{"--port", "9000"} << local << 9000 << false << false;
    QTest::newRow("port with equals") << QStringList{"--port=0"} << local << 0 << false << false;
    QTest::newRow("highest port") << QStringList{"--port", "65535"} << local << 65535 << false << false;
    QTest::newRow("address") << QStringList{"--address", "::1", "--port", "1"} << QStringLiteral("::1") << 1 << false << false;
    QTest::newRow("address with equals") << QStringList{"--address=127.0.0.2"} << QStringLiteral("127.0.0.2") << 8080 << false << false;
    QTest::newRow("help") << QStringList{"--help"} << local << 8080 << true << false;
    QTest::newRow("short help") << QStringList{"-h"} << local << 8080 << true << false;
    QTest::newRow("port missing") << QStringList{"--port"} << local << 8080 << false << true;
    QTest::newRow("port too big") << QStringList{"--port", "65536"} << local << 8080 << false << true;
    QTest::newRow("port negative") << QStringList{"--port", "-1"} << local << 8080 << false << true;
    QTest::newRow("port with junk") << QStringList{"--port", "80x"} << local << 8080 << false << true;
    QTest::newRow("port empty") << QStringList{"--port="} << local << 8080 << false << true;
    QTest::newRow("address empty") << QStringList{"--address", ""} << local << 8080 << false << true;
    QTest::newRow("unknown option") << QStringList{"--verbose"} << local << 8080 << false << true;
    QTest::newRow("bare word") << QStringList{"8080"} << local << 8080 << false << true;
}

void TestBoardInput::readsTheCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, help);
    QFETCH(bool, refused);

    std::vector<std::string> argv;
    for (const auto &arg : args)
        argv.push_back(arg.toStdString());
    const auto options = BoardOptions::parse(argv);
    QCOMPARE(!options.error.empty(), refused);
    if (refused)
        return;
    QCOMPARE(QString::fromStdString(options.address), address);
    QCOMPARE(options.port, port);
    QCOMPARE(options.help, help);
}

QTEST_APPLESS_MAIN(TestBoardInput)
#include "tst_board_input.moc"
