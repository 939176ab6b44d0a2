#include "tools/board/BoardOptions.h"
#include "tests/tools/BoardBytes.h"
#include "tools/board/RequestLine.h"
#include "tools/board/RequestTarget.h"

#include <QRandomGenerator>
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
    void logsOnlyWhatATerminalShows();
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
    // An 8-bit terminal takes 0x9B for CSI; a UTF-8 one acts on U+009B the same.
    QTest::newRow("raw C1 bytes") << QByteArray("/\x9b" "31m\x80\x9f") << QByteArray("/\\x9B31m\\x80\\x9F");
    QTest::newRow("C1 as utf-8") << QByteArray("/\xc2\x9b" "31m\xc2\x85\xc2\x80") << QByteArray("/\\u009B31m\\u0085\\u0080");
    QTest::newRow("just past C1") << QByteArray("/\xc2\xa0\xc2\xa9") << QByteArray("/\xc2\xa0\xc2\xa9");
    QTest::newRow("bidi overrides") << QByteArray("/\xe2\x80\xaegpj.exe\xe2\x80\xad") << QByteArray("/\\u202Egpj.exe\\u202D");
    QTest::newRow("bidi embeddings") << QByteArray("/\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac") << QByteArray("/\\u202A\\u202B\\u202C");
    QTest::newRow("bidi isolates") << QByteArray("/\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9")
                                   << QByteArray("/\\u2066\\u2067\\u2068\\u2069");
    QTest::newRow("next to the bidi ranges") << QByteArray("/\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa")
                                             << QByteArray("/\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa");
    QTest::newRow("cut sequence") << QByteArray("/\xe2\x80") << QByteArray("/\\xE2\\x80");
    QTest::newRow("overlong form") << QByteArray("/\xc0\xae\xe0\x80\xae") << QByteArray("/\\xC0\\xAE\\xE0\\x80\\xAE");
    QTest::newRow("surrogate") << QByteArray("/\xed\xa0\x80") << QByteArray("/\\xED\\xA0\\x80");
    QTest::newRow("not utf-8 at all") << QByteArray("/\xff\xfe") << QByteArray("/\\xFF\\xFE");
    QTest::newRow("four bytes") << QByteArray("/\xf0\x9f\x98\x80") << QByteArray("/\xf0\x9f\x98\x80");
}

void TestBoardInput::logsControlBytesEscaped()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, printed);
    QCOMPARE(bytes(RequestLine::printable(text(raw))), printed);
}

// Whatever bytes arrive, the log gets well-formed UTF-8 without a single
// character a terminal would act on.
void TestBoardInput::logsOnlyWhatATerminalShows()
{
    // Pieces of the sequences that matter, so that random runs hit their edges.
    static const QByteArrayList kPieces = {"a", "\\", "\x1b", "\x7f", "\x80", "\x9b", "\x9f", "\xa0", "\xbf",
                                           "\xc0", "\xc1", "\xc2", "\xdf", "\xe0", "\xe2", "\xed", "\xef",
                                           "\xf0", "\xf4", "\xf5", "\xff", "\x80\xaa", "\x80\xae", "\x81\xa6",
                                           "\x81\xa9", "\xd0\x9f", QByteArray(1, '\0')};
    QRandomGenerator random(20261224);
    for (int i = 0; i < 20000; ++i) {
        QByteArray input;
        for (int k = random.bounded(12); k > 0; --k)
            input += kPieces[random.bounded(int(kPieces.size()))];
        const QByteArray printed = bytes(RequestLine::printable(text(input)));
        const QString shown = QString::fromUtf8(printed);
        bool clean = shown.toUtf8() == printed;
        for (const char32_t c : shown.toUcs4()) {
            clean = clean && c >= 0x20 && !(c >= 0x7f && c <= 0x9f) && !(c >= 0x202a && c <= 0x202e)
                    && !(c >= 0x2066 && c <= 0x2069);
        }
        if (!clean)
            QFAIL(qPrintable("logged " + printed.toHex(' ') + " for " + input.toHex(' ')));
    }
}

void TestBoardInput::readsTheCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("hardware");

    const QString local = QStringLiteral("127.0.0.1");
    QTest::newRow("defaults") << QStringList() << local << 8080 << false << false << QString();
    QTest::newRow("port") << QStringList{"--port", "9000"} << local << 9000 << false << false << QString();
    QTest::newRow("port with equals") << QStringList{"--port=0"} << local << 0 << false << false << QString();
    QTest::newRow("highest port") << QStringList{"--port", "65535"} << local << 65535 << false << false << QString();
    QTest::newRow("address") << QStringList{"--address", "::1", "--port", "1"} << QStringLiteral("::1") << 1 << false << false << QString();
    QTest::newRow("address with equals") << QStringList{"--address=127.0.0.2"} << QStringLiteral("127.0.0.2") << 8080 << false << false << QString();
    QTest::newRow("help") << QStringList{"--help"} << local << 8080 << true << false << QString();
    QTest::newRow("short help") << QStringList{"-h"} << local << 8080 << true << false << QString();
    QTest::newRow("port missing") << QStringList{"--port"} << local << 8080 << false << true << QString();
    QTest::newRow("port too big") << QStringList{"--port", "65536"} << local << 8080 << false << true << QString();
    QTest::newRow("port negative") << QStringList{"--port", "-1"} << local << 8080 << false << true << QString();
    QTest::newRow("port with junk") << QStringList{"--port", "80x"} << local << 8080 << false << true << QString();
    QTest::newRow("port empty") << QStringList{"--port="} << local << 8080 << false << true << QString();
    QTest::newRow("address empty") << QStringList{"--address", ""} << local << 8080 << false << true << QString();
    QTest::newRow("unknown option") << QStringList{"--verbose"} << local << 8080 << false << true << QString();
    QTest::newRow("hardware") << QStringList{"--hardware", "esp8266"} << local << 8080 << false << false
                              << QStringLiteral("esp8266");
    QTest::newRow("hardware with equals") << QStringList{"--hardware=esp32", "--port=1"} << local << 1 << false << false
                                          << QStringLiteral("esp32");
    QTest::newRow("hardware empty") << QStringList{"--hardware="} << local << 8080 << false << true << QString();
    QTest::newRow("hardware missing") << QStringList{"--hardware"} << local << 8080 << false << true << QString();
    QTest::newRow("hardware breaking the JSON") << QStringList{"--hardware", "x\", \"y"} << local << 8080 << false << true
                                                << QString();
    QTest::newRow("hardware too long") << QStringList{"--hardware", QString(33, 'a')} << local << 8080 << false << true
                                       << QString();
    QTest::newRow("bare word") << QStringList{"8080"} << local << 8080 << false << true << QString();
}

void TestBoardInput::readsTheCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, help);
    QFETCH(bool, refused);
    QFETCH(QString, hardware);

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
    QCOMPARE(QString::fromStdString(options.hardware), hardware);
}

QTEST_APPLESS_MAIN(TestBoardInput)
#include "tst_board_input.moc"
