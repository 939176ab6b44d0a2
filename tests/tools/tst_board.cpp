#include "tools/board/BoardState.h"
#include "tests/tools/BoardBytes.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// A board reply: the given head, the identity tail and the board's line end.
QByteArray record(const QByteArray &head)
{
    return head + ", \"id\": \"1\", \"name\": \"aRest\", \"connected\": true}\r\n";
}

// The same in the newer library's form, which names the hardware.
QByteArray newer(const QByteArray &head)
{
    return head + ", \"id\": \"1\", \"name\": \"aRest\", \"hardware\": \"esp8266\", \"connected\": true}\r\n";
}

QByteArray message(const QByteArray &text)
{
    return record("{\"message\": \"" + text + '"');
}

QByteArray returned(int value)
{
    return record("{\"return_value\": " + QByteArray::number(value));
}

// Plain literals: moc loses its way in raw strings with unbalanced braces.
const QByteArray kRoot = record("{\"variables\": { }");

} // namespace

class TestBoard : public QObject
{
    Q_OBJECT

private slots:
    void rootIsTheSixtyFiveByteRecord();
    void answersEachForm_data();
    void answersEachForm();
    void answersInTheNewerForm_data();
    void answersInTheNewerForm();
    void keepsWhatWasWritten_data();
    void keepsWhatWasWritten();
    void recordsIrCodes_data();
    void recordsIrCodes();
    void survivesRandomTargets();
};

void TestBoard::rootIsTheSixtyFiveByteRecord()
{
    const QByteArray body = bytes(BoardState().answer("/").body);
    const QByteArray json = R"({"variables": { }, "id": "1", "name": "aRest", "connected": true})";
    QCOMPARE(json.size(), 65);
    QCOMPARE(body, json + "\r\n");
}

void TestBoard::answersEachForm_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("root") << QByteArray("/") << 200 << kRoot;
    QTest::newRow("root with a query") << QByteArray("/?x=1") << 200 << kRoot;
    QTest::newRow("mode input") << QByteArray("/mode/13/i") << 200
                                << QByteArray(R"({"message": "Pin D13 set to input", "id": "1", "name": "aRest", "connected": true})"
                                              "\r\n");
    QTest::newRow("mode output") << QByteArray("/mode/0/o") << 200 << message("Pin D0 set to output");
    QTest::newRow("write low") << QByteArray("/digital/4/0") << 200 << message("Pin D4 set to 0");
    QTest::newRow("write high") << QByteArray("/digital/16/1") << 200 << message("Pin D16 set to 1");
    QTest::newRow("read before any write") << QByteArray("/digital/5") << 200
                                           << QByteArray(R"({"return_value": 0, "id": "1", "name": "aRest", "connected": true})"
                                                         "\r\n");
    QTest::newRow("leading zero pin") << QByteArray("/digital/04/1") << 200 << message("Pin D4 set to 1");
    QTest::newRow("highest pin") << QByteArray("/digital/255/1") << 200 << message("Pin D255 set to 1");
    QTest::newRow("analog write names a D pin") << QByteArray("/analog/12/100") << 200
                                                << QByteArray(R"({"message": "Pin D12 set to 100", "id": "1", "name": "aRest", "connected": true})"
                                                              "\r\n");
    QTest::newRow("analog empty value") << QByteArray("/analog/4/") << 200 << message("Pin D4 set to 0");
    QTest::newRow("analog text value") << QByteArray("/analog/4/abc") << 200 << message("Pin D4 set to 0");
    QTest::newRow("analog leading digits") << QByteArray("/analog/4/12x") << 200 << message("Pin D4 set to 12");
    QTest::newRow("analog negative") << QByteArray("/analog/4/-5") << 200 << message("Pin D4 set to -5");
    QTest::newRow("analog overflow clamps") << QByteArray("/analog/4/99999999999") << 200
                                            << message("Pin D4 set to 2147483647");
    QTest::newRow("analog read before any write") << QByteArray("/analog/3") << 200 << returned(0);
    QTest::newRow("irc keypad code") << QByteArray("/irc?volume=551489775") << 200 << returned(1);
    QTest::newRow("irc empty code") << QByteArray("/irc?volume=") << 200 << returned(1);
    QTest::newRow("irc without query") << QByteArray("/irc") << 200 << returned(1);
    QTest::newRow("id") << QByteArray("/id") << 200
                        << QByteArray(R"({"id": "1", "name": "aRest", "connected": true})" "\r\n");
    QTest::newRow("id with a query") << QByteArray("/id?x=1") << 200
                                     << QByteArray(R"({"id": "1", "name": "aRest", "connected": true})" "\r\n");

    QTest::newRow("encoded pin") << QByteArray("/digital/%31%36/1") << 200 << message("Pin D16 set to 1");
    QTest::newRow("encoded command and letter") << QByteArray("/%6Dode/2/%6f") << 200
                                                << message("Pin D2 set to output");
    QTest::newRow("encoded analog blanks") << QByteArray("/analog/4/%20%207") << 200 << message("Pin D4 set to 7");
    QTest::newRow("encoded slash stays in its segment") << QByteArray("/digital/4%2F1") << 200 << kRoot;
    QTest::newRow("bad escape is literal") << QByteArray("/digital/%zz/1") << 200 << kRoot;
    QTest::newRow("short escape at the end") << QByteArray("/digital/1%3") << 200 << kRoot;

    // Every path the library does not know gets the root record, as from the library.
    QTest::newRow("unknown command") << QByteArray("/foo") << 200 << kRoot;
    QTest::newRow("id with a segment") << QByteArray("/id/1") << 200 << kRoot;
    QTest::newRow("command is case-sensitive") << QByteArray("/Digital/4/1") << 200 << kRoot;
    QTest::newRow("level other than 0 or 1") << QByteArray("/digital/4/2") << 200 << kRoot;
    QTest::newRow("write with empty level") << QByteArray("/digital/4/") << 200 << kRoot;
    QTest::newRow("pin not a number") << QByteArray("/digital/x/1") << 200 << kRoot;
    QTest::newRow("negative pin") << QByteArray("/digital/-1/1") << 200 << kRoot;
    QTest::newRow("pin the board lacks") << QByteArray("/digital/256/1") << 200 << kRoot;
    QTest::newRow("huge pin") << QByteArray("/digital/99999999999999999999/1") << 200 << kRoot;
    QTest::newRow("extra segment") << QByteArray("/digital/4/1/") << 200 << kRoot;
    // The library's own answer here is broken JSON; ours stays well-formed.
    QTest::newRow("mode letter unknown") << QByteArray("/mode/13/x") << 200 << kRoot;
    QTest::newRow("mode letter upper case") << QByteArray("/mode/4/I") << 200 << kRoot;
    QTest::newRow("mode without letter") << QByteArray("/mode/4") << 200 << kRoot;
    QTest::newRow("command without pin") << QByteArray("/analog") << 200 << kRoot;
    QTest::newRow("irc with a segment") << QByteArray("/irc/?volume=5") << 200 << kRoot;
    QTest::newRow("double slash") << QByteArray("//") << 200 << kRoot;
    QTest::newRow("empty target") << QByteArray("") << 200 << kRoot;
    QTest::newRow("no leading slash") << QByteArray("digital/4/1") << 200 << kRoot;
    QTest::newRow("absolute form") << QByteArray("http://127.0.0.1/digital/4/1") << 200 << kRoot;
    QTest::newRow("binary bytes") << raw("/\x00\xff\xfe") << 200 << kRoot;
    QTest::newRow("line break inside") << QByteArray("/digital/4/1\r\nX") << 200 << kRoot;
}

void TestBoard::answersEachForm()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    const auto reply = BoardState().answer(text(target));
    QCOMPARE(bytes(reply.body), body);
    QCOMPARE(reply.status, status);
}

void TestBoard::answersInTheNewerForm_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("root") << QByteArray("/")
                          << QByteArray(R"({"variables": {}, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                                        "\r\n");
    QTest::newRow("unknown path") << QByteArray("/foo") << newer("{\"variables\": {}");
    QTest::newRow("id") << QByteArray("/id")
                        << QByteArray(R"({"id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})" "\r\n");
    QTest::newRow("mode") << QByteArray("/mode/13/o") << newer("{\"message\": \"Pin D13 set to output\"");
    QTest::newRow("digital write") << QByteArray("/digital/4/1") << newer("{\"message\": \"Pin D4 set to 1\"");
    QTest::newRow("digital read") << QByteArray("/digital/4") << newer("{\"return_value\": 0");
    QTest::newRow("analog write") << QByteArray("/analog/12/100") << newer("{\"message\": \"Pin D12 set to 100\"");
    QTest::newRow("irc") << QByteArray("/irc?volume=5") << newer("{\"return_value\": 1");
}

// --hardware esp8266: the same answers, each naming the hardware before "connected".
void TestBoard::answersInTheNewerForm()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, body);

    BoardState board("esp8266");
    const auto reply = board.answer(text(target));
    QCOMPARE(bytes(reply.body), body);
    QCOMPARE(reply.status, 200);
    QCOMPARE(bytes(board.refusal(405, "Method not allowed").body),
             newer("{\"message\": \"Method not allowed\""));
}

void TestBoard::keepsWhatWasWritten_data()
{
    QTest::addColumn<QByteArrayList>("writes");
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<int>("value");

    QTest::newRow("high is read back") << QByteArrayList{"/digital/4/1"} << QByteArray("/digital/4") << 1;
    QTest::newRow("last write wins") << QByteArrayList{"/digital/4/1", "/digital/4/0"} << QByteArray("/digital/4") << 0;
    QTest::newRow("pins are independent") << QByteArrayList{"/digital/4/1"} << QByteArray("/digital/5") << 0;
    QTest::newRow("refused write keeps the level") << QByteArrayList{"/digital/4/1", "/digital/4/7"}
                                                   << QByteArray("/digital/4") << 1;
    QTest::newRow("mode keeps the level") << QByteArrayList{"/digital/13/1", "/mode/13/i"}
                                          << QByteArray("/digital/13") << 1;
    QTest::newRow("encoded write, plain read") << QByteArrayList{"/digital/%31%33/1"} << QByteArray("/digital/13") << 1;
    QTest::newRow("pin zero") << QByteArrayList{"/digital/0/1"} << QByteArray("/digital/0") << 1;
    QTest::newRow("highest pin") << QByteArrayList{"/digital/255/1"} << QByteArray("/digital/255") << 1;
    QTest::newRow("analog is read back") << QByteArrayList{"/analog/12/200"} << QByteArray("/analog/12") << 200;
    QTest::newRow("analog apart from digital") << QByteArrayList{"/analog/4/200"} << QByteArray("/digital/4") << 0;
    QTest::newRow("digital apart from analog") << QByteArrayList{"/digital/4/1"} << QByteArray("/analog/4") << 0;
    QTest::newRow("empty analog writes zero") << QByteArrayList{"/analog/4/9", "/analog/4/"} << QByteArray("/analog/4") << 0;
}

void TestBoard::keepsWhatWasWritten()
{
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArray, read);
    QFETCH(int, value);

    BoardState board;
    for (const auto &write : writes)
        board.answer(text(write));
    QCOMPARE(bytes(board.answer(text(read)).body), returned(value));
}

void TestBoard::recordsIrCodes_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<int>("calls");

    QTest::newRow("keypad decimal") << QByteArray("/irc?volume=551489775") << QByteArray("551489775") << 1;
    QTest::newRow("typed hex") << QByteArray("/irc?volume=20DF10EF") << QByteArray("20DF10EF") << 1;
    QTest::newRow("empty") << QByteArray("/irc?volume=") << QByteArray() << 1;
    QTest::newRow("no parameter") << QByteArray("/irc") << QByteArray() << 1;
    QTest::newRow("encoded") << QByteArray("/irc?volume=%32%30DF") << QByteArray("20DF") << 1;
    QTest::newRow("encoded ampersand") << QByteArray("/irc?volume=a%26b") << QByteArray("a&b") << 1;
    QTest::newRow("plus is literal") << QByteArray("/irc?volume=1+2") << QByteArray("1+2") << 1;
    QTest::newRow("utf-8") << QByteArray("/irc?volume=%D0%9F") << QByteArray("\xD0\x9F") << 1;
    QTest::newRow("among others") << QByteArray("/irc?a=1&volume=7") << QByteArray("7") << 1;
    QTest::newRow("first of two") << QByteArray("/irc?volume=7&volume=8") << QByteArray("7") << 1;
    QTest::newRow("lone percent") << QByteArray("/irc?volume=%") << QByteArray("%") << 1;
    QTest::newRow("not the function") << QByteArray("/ir?volume=5") << QByteArray() << 0;
}

void TestBoard::recordsIrCodes()
{
    QFETCH(QByteArray, target);
    QFETCH(QByteArray, code);
    QFETCH(int, calls);

    BoardState board;
    board.answer(text(target));
    QCOMPARE(bytes(board.lastIrCode()), code);
    QCOMPARE(board.irCallCount(), calls);
}

// Whatever arrives, the reply is one of ours, one line long, ended by CRLF.
void TestBoard::survivesRandomTargets()
{
    static constexpr char kAlphabet[] = "/%?=&+-0123456789abcdefiorADFgitalmnvu\r\n\x7f\xff";
    QRandomGenerator random(20240601);
    BoardState board;
    for (int i = 0; i < 20000; ++i) {
        std::string target = random.bounded(4) ? "/" : "";
        const int length = random.bounded(40);
        for (int k = 0; k < length; ++k)
            target += kAlphabet[random.bounded(int(sizeof kAlphabet))]; // includes the NUL
        const auto reply = board.answer(target);
        const QByteArray body = bytes(reply.body);
        if (reply.status != 200 || !body.startsWith('{')
            || !body.endsWith("}\r\n") || body.count('\n') != 1 || body.count('\r') != 1)
            QFAIL(qPrintable("bad reply to " + QByteArray::fromStdString(target).toPercentEncoding()
                             + ": " + body));
    }
}

QTEST_APPLESS_MAIN(TestBoard)
#include "tst_board.moc"
