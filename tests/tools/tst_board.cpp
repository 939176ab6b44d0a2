/*
 * Feeds request texts straight to BoardState::answer(), with no socket in between, and compares
 * the bodies that come back byte for byte. Most checks are made twice, on a board that answers in
 * the older form and on one made with "esp8266", which answers in the newer. An expected body is
 * put together from a beginning, given by a table row or by helpers such as message() and
 * returned(), and a trailer that depends on the form. A board keeps its pins from one answer to
 * the next, so table rows can send earlier requests first and run on boards of their own.
 */
#include "tests/tools/BoardBytes.h"
#include "tools/board/BoardState.h"
#include "tools/board/Sketch.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The end of the body for a board with id 1 and name aRest. The opening brace is missing because
// it comes with what is put before, and the line end is a literal of its own because a raw string
// would keep \r\n as four characters.
const QByteArray kOlderTrailer = R"("id": "1", "name": "aRest", "connected": true})"
                                 "\r\n";
const QByteArray kNewerTrailer = R"("id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                                 "\r\n";
// Plain literals: moc loses its way in raw strings with unbalanced braces.
const QByteArray kOlderRoot = "{\"variables\": { }, ";
const QByteArray kNewerRoot = "{\"variables\": {}, ";

// A request as a browser or Korvane sends it.
QByteArray get(const QByteArray &path)
{
    // The version is part of what the board reads: its slash ends the path's last segment, and its
    // digit can stand in for a missing pin, as /digital alone shows by answering for pin 1.
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
}

QByteArray message(const QByteArray &text)
{
    // Ends in a comma and a blank, ready for the trailer. A message that the board breaks off is
    // spelled out in its row instead, since it has no closing quote.
    return "{\"message\": \"" + text + "\", ";
}

QByteArray returned(int value)
{
    return "{\"return_value\": " + QByteArray::number(value) + ", ";
}

// "{"D0": 0, ... "D53": 0, " (or A0 to A15) with the pins given at 1023 or 1.
QByteArray list(char letter, int count, const QList<int> &set, int setTo)
{
    // The brace stays open and the last entry keeps its comma, because the trailer goes on from
    // there. For 54 pins this makes 1 + 10 × 9 + 44 × 10 = 531 bytes while each value has one
    // digit.
    QByteArray out = "{";
    for (int i = 0; i < count; ++i)
        out += '"' + QByteArray(1, letter) + QByteArray::number(i)
            + "\": " + QByteArray::number(set.contains(i) ? setTo : 0) + ", ";
    return out;
}

// A row of the rule table: requests sent first on a fresh board, the one
// whose answer is checked, and that answer's bytes before the trailer, in
// the older and the newer form.
void row(const char *name, const QByteArrayList &before, const QByteArray &request, const QByteArray &older,
         const QByteArray &newer)
{
    QTest::newRow(name) << before << request << older << newer;
}

void row(const char *name, const QByteArrayList &before, const QByteArray &request, const QByteArray &both)
{
    row(name, before, request, both, both);
}

void root(const char *name, const QByteArray &request)
{
    // The record for a request in which no command is recognised. It differs between the forms, so
    // both have to be given.
    row(name, {}, request, kOlderRoot, kNewerRoot);
}

// A sketch from "name=value" declarations and "name=result" functions, as
// the command line gives them.
Sketch sketch(const QByteArrayList &variables, const QList<QPair<QByteArray, int>> &functions = {},
              const QByteArray &id = "1", const QByteArray &name = "aRest")
{
    Sketch out;
    out.id = text(id);
    out.name = text(name);
    for (const auto &declaration : variables) {
        const auto equals = declaration.indexOf('=');
        // Splits at the first equals sign, so a value may hold others. A declaration has to be one
        // that Sketch::variable() accepts, because its result is dereferenced at once.
        out.variables.push_back(*Sketch::variable(text(declaration.left(equals)), text(declaration.mid(equals + 1))));
    }
    for (const auto &[functionName, result] : functions)
        out.functions.push_back({text(functionName), result});
    return out;
}

} // namespace

// Qt Test runs the private slots and fills the table for a test from the slot of the same name
// with _data added, so the two names must change together. A test with a table runs once for each
// row, and the boards it makes live no longer than that run.
class TestBoard : public QObject
{
    Q_OBJECT

private slots:
    void answersByTheLibrarysRules_data();
    void answersByTheLibrarysRules();
    void recordsTheFunctionsArgument_data();
    void recordsTheFunctionsArgument();
    void answersTheDocumentedRecordsExactly();
    void survivesRandomInput();
    void answersASketchsDeclarations_data();
    void answersASketchsDeclarations();
    void findsNamesAsTheLibraryDoes_data();
    void findsNamesAsTheLibraryDoes();
    void driftingVariablesStayNumbers_data();
    void driftingVariablesStayNumbers();
};

void TestBoard::answersByTheLibrarysRules_data()
{
    // The requests in before go to the same board in order, and their own answers are not checked.
    // That is how a row proves an effect and not just a message: it writes first, and the checked
    // request reads back.
    QTest::addColumn<QByteArrayList>("before");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("older");
    QTest::addColumn<QByteArray>("newer");

    // What is read: all that has arrived, as one text.
    root("first part of a split request", "GET /digi");
    // The text ends right after the slash, so there is no value yet and the body is the trailer
    // alone. The same path with a version after it, further down as the empty level, does write:
    // the value is then the text up to the slash of HTTP/, which counts as 0.
    row("split after the value's slash", {}, "GET /digital/13/", "");
    row("line complete, head still to come", {}, "GET /digital/13/1 HTTP/1.1\r\n", message("Pin D13 set to 1"));
    row("60000 bytes of path, then id", {}, get("/" + QByteArray(60000, 'a') + "/id"), "{");

    // The method and the form of the target are never looked at.
    row("write", {}, get("/digital/13/1"), message("Pin D13 set to 1"));
    row("POST", {}, "POST /digital/13/1 HTTP/1.1\r\n\r\n", message("Pin D13 set to 1"));
    row("PUT", {}, "PUT /mode/13/o HTTP/1.1\r\n\r\n", message("Pin D13 set to output"));
    row("OPTIONS writes", {"OPTIONS /digital/13/1 HTTP/1.1\r\n\r\n"}, get("/digital/13"), returned(1));
    row("made-up method", {}, "XYZ /id HTTP/1.1\r\n\r\n", "{");
    row("lower-case get", {}, "get /digital/13/1 HTTP/1.1\r\n\r\n", message("Pin D13 set to 1"));
    row("no method", {}, "/id HTTP/1.0\r\n\r\n", "{");
    row("absolute form", {}, get("http://127.0.0.1/digital/13/1"), message("Pin D13 set to 1"));
    root("empty request line", "\r\n\r\n");
    root("nothing but a line end", "\r\n");

    // Head lines are judged too while nothing is settled.
    row("a head line's slash", {}, "GET /foo HTTP/1.1\r\nHost: 127.0.0.1\r\nReferer: http://x/digital/13/1\r\n\r\n",
        message("Pin D13 set to 1"));
    row("a head line's id", {}, "GET /foo HTTP/1.1\r\nAccept: text/id\r\n\r\n", "{");
    // The text after the first slash starts with a blank, and that settles the root record, so the
    // command in Referer is not reached. With /foo in its place the search goes on into the head,
    // as in the rows above.
    root("root settles before the head", "GET / HTTP/1.1\r\nReferer: http://x/digital/13/1\r\n\r\n");
    row("pipelined after nothing", {}, "GET /foo HTTP/1.1\r\n\r\nGET /id HTTP/1.1\r\n\r\n", "{");
    // The first write ends the search, so pin 13 still reads 1; had the second request been acted
    // on, it would read 0.
    row("pipelined after a write", {"GET /digital/13/1 HTTP/1.1\r\n\r\nGET /digital/13/0 HTTP/1.1\r\n\r\n"},
        get("/digital/13"), returned(1));
    row("LF-only line ends", {}, "GET /digital HTTP/1.1\nHost: 127.0.0.1\n\n", "");
    row("no pin: the version's digit", {"GET /digital/1/1 HTTP/1.1\r\n\r\n"}, get("/digital"), returned(1));

    // Words match by their start, in the library's order.
    row("idle is id", {}, get("/idle"), "{");
    row("ircfoo calls the function", {}, get("/ircfoo"), returned(1));
    row("digitalfoo", {}, get("/digitalfoo/13/1"), message("Pin D13 set to 1"));
    row("modes", {}, get("/modes/13/o"), message("Pin D13 set to output"));
    row("analogx", {}, get("/analogx/5/9"), message("Pin D5 set to 9"));
    row("leading junk segment", {}, get("/x/digital/13/1"), message("Pin D13 set to 1"));
    root("space before irc", "GET / irc HTTP/1.1\r\n\r\n");
    root("unknown path", get("/foo"));
    root("no name command", get("/name"));
    root("ID in capitals", get("/ID"));
    root("query alone", get("/?x=1"));
    root("Digital in capitals", get("/Digital/13/1"));
    root("IRC in capitals", get("/IRC"));
    row("irc after digital is a pin", {}, get("/digital/irc"), returned(0));
    row("id after digital is a pin", {}, get("/digital/id"), returned(0));
    row("function settles", {}, get("/irc/digital/13/1"), returned(1));
    row("id settles", {}, get("/id/digital/13/1"), "{");

    // One command turning into another.
    row("digital, then mode", {}, get("/digital/mode/1"), "{\"message\": \"Pin D0");
    // The word mode in the row above is first taken as digital's pin, 0 as it has no digits, and
    // then turns the command into mode with that pin kept. Here 13 is kept in the same way. The
    // message breaks off after the number, for 1 and 5 name no mode.
    row("digital write, then mode", {}, get("/digital/13/mode/5"), "{\"message\": \"Pin D13");
    // The word digital serves as mode's pin, 0, and changes the command at once, which leaves 13
    // as the value and not as a pin.
    row("mode, then digital", {}, get("/mode/digital/13/1"), message("Pin D0 set to 13"));
    row("mode byte d, then digital", {}, get("/mode/13/digital"), "");
    row("mode byte a, then analog", {}, get("/mode/13/analog"), list('A', 16, {}, 0));
    // A pin segment such as analog, which starts with a, asks for all pins, and the same segment
    // makes the command analog, so the list is of the 16 analog pins and not of the 54 digital
    // ones.
    row("digital all, then analog", {}, get("/digital/analog/5"), list('A', 16, {}, 0));
    row("analog write, then digital", {"GET /analog/13/500 HTTP/1.1\r\n\r\n"}, get("/analog/13/digital"),
        message("Pin D13 set to 0"));
    row("mode, then analog", {}, get("/mode/analog"), message("Pin D0 set to 1"));
    row("mode byte u stays open", {}, get("/mode/13/u/o"), message("Pin D13 set to output"));

    // Pin numbers.
    row("pin mod 256", {}, get("/mode/99999/o"), message("Pin D159 set to output"));
    // A pin is kept in one byte: 99999 - 390 × 256 = 159, 1000 - 3 × 256 = 232, and -1 becomes
    // 255.
    row("pin 1000", {}, get("/mode/1000/o"), message("Pin D232 set to output"));
    row("pin -1", {}, get("/mode/-1/o"), message("Pin D255 set to output"));
    row("pin abc", {}, get("/mode/abc/o"), message("Pin D0 set to output"));
    row("digital pin -5", {}, get("/digital/-5/1"), message("Pin D251 set to 1"));
    row("digital pin +5", {}, get("/digital/+5/1"), message("Pin D5 set to 1"));
    row("digital pin 1a", {}, get("/digital/1a/1"), message("Pin D1 set to 1"));
    // The number saturates at 2147483647 before it is cut to a byte, and the low byte of that is
    // 255.
    row("5000-digit pin saturates", {}, get("/mode/" + QByteArray(5000, '7') + "/o"),
        message("Pin D255 set to output"));
    // After a capital A one byte is used, from which '0' is taken and to which 14 is added: 5
    // gives 19. It need not be a digit: x (120) gives 120 - 48 + 14 = 86 and the slash (47) gives
    // 13. A10 stops at its 1 and gives 15.
    row("A5", {}, get("/mode/A5/o"), message("Pin D19 set to output"));
    row("A9", {}, get("/mode/A9/o"), message("Pin D23 set to output"));
    row("Ax", {}, get("/mode/Ax/o"), message("Pin D86 set to output"));
    row("A then slash", {}, get("/mode/A/o"), message("Pin D13 set to output"));
    row("A10", {}, get("/mode/A10/o"), message("Pin D15 set to output"));
    row("a0 is pin 0", {}, get("/mode/a0/o"), message("Pin D0 set to output"));
    // The byte 0x9d counts by the same rule: 157 - 48 + 14 = 123. The hex escape ends at the
    // slash, which is no hex digit.
    row("A and a high byte", {}, get("/digital/A\x9d/1"), message("Pin D123 set to 1"));
    // For digital and analog a pin segment of three bytes reads even if a value follows, so the 0
    // is not written and the 1 from before comes back. One or two bytes before the slash make it a
    // write, as 07 does; mode has no such limit.
    row("three-byte pin reads", {"GET /digital/A\x9d/1 HTTP/1.1\r\n\r\n"}, get("/digital/123/0"), returned(1));
    row("013 reads pin 13", {"GET /digital/13/1 HTTP/1.1\r\n\r\n"}, get("/digital/013/0"), returned(1));
    row("256 reads pin 0", {"GET /digital/0/1 HTTP/1.1\r\n\r\n"}, get("/digital/256/0"), returned(1));
    row("analog three-byte pin reads", {}, get("/analog/123/9"), returned(0));
    row("07 writes pin 7", {}, get("/digital/07/1"), message("Pin D7 set to 1"));
    row("A10 reads pin 15", {}, get("/digital/A10/1"), returned(0));
    row("raw space after one byte", {"GET /digital/5/1 HTTP/1.1\r\n\r\n"}, "GET /digital/5 /0 HTTP/1.1\r\n\r\n",
        returned(1));
    row("raw space after two bytes", {"GET /digital/13/1 HTTP/1.1\r\n\r\n"}, "GET /digital/13 /0 HTTP/1.1\r\n\r\n",
        returned(1));
    row("mode takes three bytes", {}, get("/mode/100/o"), message("Pin D100 set to output"));
    row("empty pin", {"GET /digital/0/1 HTTP/1.1\r\n\r\n"}, get("/digital/"), returned(1));
    row("double slash as pin", {"GET /digital/0/1 HTTP/1.1\r\n\r\n"}, get("/digital//0"), returned(1));
    row("HTTP/2.0 gives pin 2", {"GET /digital/2/1 HTTP/1.1\r\n\r\n"}, "GET /digital HTTP/2.0\r\n\r\n", returned(1));
    row("analog without a pin", {"GET /analog/1/7 HTTP/1.1\r\n\r\n"}, get("/analog"), returned(7));
    row("analog with an empty pin", {"GET /analog/0/7 HTTP/1.1\r\n\r\n"}, get("/analog/"), returned(7));

    // Digital values and what reaches the pin.
    row("level 2", {}, get("/digital/13/2"), message("Pin D13 set to 2"));
    // The message shows the value's low 16 bits while the pin goes by the low byte: 256 is shown
    // whole yet reads back as 0, and 2 is shown as 2 and reads back as 1, as rows below check.
    row("level 256", {}, get("/digital/13/256"), message("Pin D13 set to 256"));
    row("level -1", {}, get("/digital/13/-1"), message("Pin D13 set to 65535"));
    row("level abc", {}, get("/digital/13/abc"), message("Pin D13 set to 0"));
    row("level R", {}, get("/digital/13/R"), message("Pin D13 set to 0"));
    row("level not decoded", {}, get("/digital/13/%31"), message("Pin D13 set to 0"));
    row("level u", {}, get("/digital/13/u"), message("Pin D13 set to 0"));
    row("empty level", {}, get("/digital/13/"), message("Pin D13 set to 0"));
    row("level and a query", {}, get("/digital/13/1?x=2"), message("Pin D13 set to 1"));
    row("level and more segments", {}, get("/digital/13/1/extra"), message("Pin D13 set to 1"));
    row("level and an encoded slash", {}, get("/digital/13/1%2F2"), message("Pin D13 set to 1"));
    row("5000-digit level", {}, get("/digital/13/" + QByteArray(5000, '9')), message("Pin D13 set to 65535"));
    row("2 is high", {"GET /digital/13/2 HTTP/1.1\r\n\r\n"}, get("/digital/13"), returned(1));
    row("256 is low", {"GET /digital/13/1 HTTP/1.1\r\n\r\n", "GET /digital/13/256 HTTP/1.1\r\n\r\n"},
        get("/digital/13"), returned(0));
    // Levels and analog values are kept apart. A digital write resets the pin's analog value to 0,
    // whereas an analog write, in the next row, does not touch the level.
    row("a digital write clears the analog value",
        {"GET /analog/5/100 HTTP/1.1\r\n\r\n", "GET /digital/5/1 HTTP/1.1\r\n\r\n"}, get("/analog/5"), returned(0));
    row("an analog write leaves the level", {"GET /digital/5/1 HTTP/1.1\r\n\r\n", "GET /analog/5/100 HTTP/1.1\r\n\r\n"},
        get("/digital/5"), returned(1));
    row("only the first command counts", {"GET /digital/13/1/digital/14/1 HTTP/1.1\r\n\r\n"}, get("/digital/14"),
        returned(0));
    // raw() keeps the bytes after the NUL, which a plain literal would lose. The literal is in two
    // pieces because \01 in one piece would be read as a single octal escape. No digit stands
    // before the NUL, hence 0.
    row("NUL ends a number", {},
        get(raw("/digital/13/\0"
                "1")),
        message("Pin D13 set to 0"));

    // Reads.
    row("fresh read", {}, get("/digital/13"), returned(0));
    row("read r", {"GET /digital/13/1 HTTP/1.1\r\n\r\n"}, get("/digital/13/r"), returned(1));
    row("read read", {"GET /digital/13/1 HTTP/1.1\r\n\r\n"}, get("/digital/13/read"), returned(1));
    row("read with a query", {"GET /digital/13/1 HTTP/1.1\r\n\r\n"}, get("/digital/13?x"), returned(1));
    row("analog read r", {"GET /analog/7/300 HTTP/1.1\r\n\r\n"}, get("/analog/7/r/5"), returned(300));

    // Analog values: the low 16 bits of what atol makes of the text.
    row("analog 100", {}, get("/analog/5/100"), message("Pin D5 set to 100"));
    row("analog -5", {}, get("/analog/5/-5"), message("Pin D5 set to 65531"));
    row("analog 70000", {}, get("/analog/5/70000"), message("Pin D5 set to 4464"));
    row("analog 65536", {}, get("/analog/5/65536"), message("Pin D5 set to 0"));
    // The number is limited to 32 bits: 99999999999 stops at 2147483647, or 0x7FFFFFFF, whose low
    // half is 65535. The least value, 0x80000000, has a low half of zero, so the row far below
    // zero shows 0. Were 4294967296 to wrap instead, it would show 0 too.
    row("analog saturates", {}, get("/analog/5/99999999999"), message("Pin D5 set to 65535"));
    row("analog 4294967296", {}, get("/analog/5/4294967296"), message("Pin D5 set to 65535"));
    row("analog 2147483648", {}, get("/analog/5/2147483648"), message("Pin D5 set to 65535"));
    row("analog saturates low", {}, get("/analog/5/-99999999999"), message("Pin D5 set to 0"));
    row("analog abc", {}, get("/analog/5/abc"), message("Pin D5 set to 0"));
    // The number is decimal and ends at the first byte that does not fit: the x, the dot of 1.9 or
    // the percent sign of 1%202. Escapes are not decoded, so %20-3 has no digit to begin with and
    // gives 0.
    row("analog 0x10", {}, get("/analog/5/0x10"), message("Pin D5 set to 0"));
    row("analog 1.9", {}, get("/analog/5/1.9"), message("Pin D5 set to 1"));
    row("analog +7", {}, get("/analog/5/+7"), message("Pin D5 set to 7"));
    row("analog raw space", {}, "GET /analog/5/1 2 HTTP/1.1\r\n\r\n", message("Pin D5 set to 1"));
    row("analog 1%202", {}, get("/analog/5/1%202"), message("Pin D5 set to 1"));
    row("analog %20-3", {}, get("/analog/5/%20-3"), message("Pin D5 set to 0"));
    row("analog empty", {}, get("/analog/5/"), message("Pin D5 set to 0"));
    row("analog read back", {"GET /analog/5/-5 HTTP/1.1\r\n\r\n"}, get("/analog/5"), returned(65531));

    // Modes.
    row("mode o", {}, get("/mode/13/o"), message("Pin D13 set to output"));
    row("mode output", {}, get("/mode/13/output"), message("Pin D13 set to output"));
    row("mode i", {}, get("/mode/13/i"), message("Pin D13 set to input"));
    row("mode input", {}, get("/mode/13/input"), message("Pin D13 set to input"));
    row("mode I", {}, get("/mode/13/I"), "{\"message\": \"Pin D13", message("Pin D13 set to input with pullup"));
    row("mode Input", {}, get("/mode/13/Input"), "{\"message\": \"Pin D13",
        message("Pin D13 set to input with pullup"));
    row("mode x", {}, get("/mode/13/x"), "{\"message\": \"Pin D13");
    row("mode r", {}, get("/mode/13/r"), "{\"message\": \"Pin D13");
    row("mode a", {}, get("/mode/13/a"), "{\"message\": \"Pin D13");
    row("mode without a byte", {}, get("/mode/13"), "{\"message\": \"Pin D13");
    row("mode with an empty byte", {}, get("/mode/13/"), "{\"message\": \"Pin D13");
    row("mode byte slash", {}, get("/mode/13//o"), "{\"message\": \"Pin D13");
    row("mode 5", {}, get("/mode/5"), "{\"message\": \"Pin D5");
    row("mode alone", {}, get("/mode"), "{\"message\": \"Pin D1");
    row("mode and a slash", {}, get("/mode/"), "{\"message\": \"Pin D0");
    row("mode byte from the version", {}, "GET /mode/13 HTTP/i\r\n\r\n", message("Pin D13 set to input"));
    row("mode byte u, then the version", {}, get("/mode/13/u"), "{\"message\": \"Pin D13");

    // A pin and nothing after it, and the pin left from before.
    row("bare write", {}, "GET /digital/13/1", "");
    row("bare write to 5", {}, "GET /digital/5/1", "");
    row("write ended by LF", {}, "GET /digital/13/1\n", "");
    row("bare command and slash", {}, "GET /digital/", "");
    root("bare command", "GET /digital");
    // Without a slash or a CR after it, 13 is not taken as the pin, so the message shows the one
    // the board kept from the request before. On a fresh board, two rows down, that is 0.
    row("mode takes the pin left from before", {get("/digital/42")}, "GET /mode/13", "{\"message\": \"Pin D42");
    row("mode takes the pin of an analog read", {get("/analog/77/r")}, "GET /mode/", "{\"message\": \"Pin D77");
    row("at first the pin left is 0", {}, "GET /mode/13", "{\"message\": \"Pin D0");

    // All pins at once.
    row("digital a", {}, get("/digital/a"), list('D', 54, {}, 0));
    row("digital all", {}, get("/digital/all"), list('D', 54, {}, 0));
    row("digital a0", {}, get("/digital/a0"), list('D', 54, {}, 0));
    row("digital list", {get("/digital/5/1"), get("/digital/14/1")}, get("/digital/a"), list('D', 54, {5, 14}, 1));
    row("analog a", {}, get("/analog/a"), list('A', 16, {}, 0));
    row("analog all", {}, get("/analog/all"), list('A', 16, {}, 0));
    row("analog list", {get("/analog/5/1023"), get("/analog/14/1023")}, get("/analog/a"), list('A', 16, {5, 14}, 1023));
    // Ended by its slash after a single byte, a is a pin to write and not the list, and as a
    // number it is 0. The value is the blank and letters before the version's slash, so 0 as well.
    row("a and a slash writes pin 0", {}, get("/digital/a/"), message("Pin D0 set to 0"));
    row("a and a level writes pin 0", {}, get("/digital/a/1"), message("Pin D0 set to 1"));

    // The function.
    row("irc", {}, get("/irc"), returned(1));
    row("irc with a query", {}, get("/irc?params=abc"), returned(1));
    row("irc after junk", {}, get("/foo/irc"), returned(1));
    row("irc ended by CR", {}, "GET /irc\r\n", returned(1));
    row("irc as Korvane sends it", {}, get("/irc?volume=551489775"), returned(1));
    // A segment counts only when a slash or a CR has ended it. With a CR alone /irc and /id are
    // answered; left open, they get the root record.
    root("irc never ended", "GET /irc");

    // Id and root.
    row("id", {}, get("/id"), "{");
    row("id with a query", {}, get("/id?x"), "{");
    row("id after junk", {}, get("/foo/id"), "{");
    row("raw id segment", {}, "id/", "{");
    row("id ended by CR", {}, "GET /id\r", "{");
    root("id never ended", "GET /id");
    root("NUL inside id", get(raw("/i\0d")));
    root("root", get("/"));
    root("root with more segments", get("/foo/bar/"));
    row("doubled slash first", {}, get("//digital/13/1"), message("Pin D13 set to 1"));
    root("escaped command", get("/%64igital/13/1"));
    // %31%33 stays six bytes that start with no digit, so it is pin 0 and, being longer than two
    // bytes, a read. Hence the 1 from before and no message.
    row("escaped pin is read as 0", {"GET /digital/0/1 HTTP/1.1\r\n\r\n"}, get("/digital/%31%33/1"), returned(1));
    row("three-digit pin 100 reads", {}, get("/digital/100/1"), returned(0));
    row("5000-byte id segment", {}, get("/id" + QByteArray(5000, 'x')), "{");
    row("5000-byte function segment", {}, get("/irc?params=" + QByteArray(4990, 'x')), returned(1));
    root("escaped id", get("/i%64"));
}

// Each on a fresh board, in both record forms.
void TestBoard::answersByTheLibrarysRules()
{
    QFETCH(QByteArrayList, before);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, newer);

    for (const bool isNewer : {false, true}) {
        // A fresh board for each form, so that pins written on one do not show in the other's
        // answers; both get the same earlier requests.
        BoardState board(isNewer ? "esp8266" : "");
        for (const auto &earlier : before)
            board.answer(text(earlier));
        QCOMPARE(bytes(board.answer(text(request))), (isNewer ? newer + kNewerTrailer : older + kOlderTrailer));
    }
}

void TestBoard::recordsTheFunctionsArgument_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("older");
    QTest::addColumn<QByteArray>("newer");

    QTest::newRow("params") << get("/irc?params=abc") << QByteArray("abc") << QByteArray("abc");
    QTest::newRow("Korvane's code") << get("/irc?volume=551489775") << QByteArray("551489775")
                                    << QByteArray("551489775");
    // The older form drops eight bytes after the name, the length of ?params= and of ?volume=. In
    // irc?x=abc HTTP/ that leads to byte 11, past the value's end at byte 9, and the two bytes in
    // between, " H", are what it records. The newer takes what follows the equals sign.
    QTest::newRow("other key") << get("/irc?x=abc") << QByteArray(" H") << QByteArray("abc");
    QTest::newRow("empty key") << get("/irc?=abc") << QByteArray(" HT") << QByteArray("abc");
    QTest::newRow("short key") << get("/irc?x=1") << QByteArray(" HTT") << QByteArray("1");
    // The value ends exactly at byte 11, so the older form has nothing left. The newer starts
    // after the first equals sign and keeps the ampersand and the second pair.
    QTest::newRow("two pairs") << get("/irc?a=0&b=1") << QByteArray() << QByteArray("0&b=1");
    QTest::newRow("no equals") << get("/irc?1") << QByteArray(" HTTP/") << QByteArray(" HTTP/");
    QTest::newRow("eight bytes, no equals") << get("/irc?paramsX1") << QByteArray("1") << QByteArray(" HTTP/");
    // The newer form turns %31 into 1 and a plus into a blank, and leaves an escape it cannot
    // decode as it stands; the older hands all three on unchanged.
    QTest::newRow("escape") << get("/irc?params=%31") << QByteArray("%31") << QByteArray("1");
    QTest::newRow("plus") << get("/irc?volume=1+2") << QByteArray("1+2") << QByteArray("1 2");
    QTest::newRow("bad escape") << get("/irc?volume=%zz%4") << QByteArray("%zz%4") << QByteArray("%zz%4");
    QTest::newRow("stops at a slash") << get("/irc?params=1/2") << QByteArray("1/") << QByteArray("1/");
    QTest::newRow("no version, CR") << QByteArray("GET /irc?params=abc\r\n") << QByteArray("abc\r")
                                    << QByteArray("abc");
    // An argument is taken only if the question mark follows the name directly. The function is
    // called all the same, since the reply is checked for its return value in these rows too.
    QTest::newRow("name and more") << get("/ircfoo?params=1") << QByteArray() << QByteArray();
    QTest::newRow("slash after the name") << get("/irc/?params=1") << QByteArray() << QByteArray();
    QTest::newRow("equals after the name") << get("/irc=1") << QByteArray() << QByteArray();
    QTest::newRow("no query") << get("/irc") << QByteArray() << QByteArray();
}

// The reply is the same whatever the argument; what the function gets
// follows each version's rule.
void TestBoard::recordsTheFunctionsArgument()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, newer);

    BoardState olderBoard;
    QCOMPARE(bytes(olderBoard.answer(text(request))), returned(1) + kOlderTrailer);
    QCOMPARE(bytes(olderBoard.lastIrCode()), older);
    QCOMPARE(olderBoard.irCallCount(), 1);
    BoardState newerBoard("esp8266");
    QCOMPARE(bytes(newerBoard.answer(text(request))), returned(1) + kNewerTrailer);
    QCOMPARE(bytes(newerBoard.lastIrCode()), newer);
}

// The records the document gives in full, byte for byte.
void TestBoard::answersTheDocumentedRecordsExactly()
{
    BoardState older;
    BoardState newer("esp8266");
    const QByteArray olderRoot = bytes(older.answer(text(get("/"))));
    QCOMPARE(olderRoot,
             QByteArray(R"({"variables": { }, "id": "1", "name": "aRest", "connected": true})"
                        "\r\n"));
    QCOMPARE(olderRoot.size(), 65 + 2);
    QCOMPARE(bytes(newer.answer(text(get("/")))),
             QByteArray(R"({"variables": {}, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                        "\r\n"));
    QCOMPARE(bytes(newer.answer(text(get("/id")))),
             QByteArray(R"({"id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                        "\r\n"));
    QCOMPARE(bytes(older.answer(text(get("/id")))),
             QByteArray(R"({"id": "1", "name": "aRest", "connected": true})"
                        "\r\n"));
    QCOMPARE(bytes(newer.answer(text(get("/digital/13")))),
             QByteArray(R"({"return_value": 0, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                        "\r\n"));
    QCOMPARE(bytes(newer.answer(text(get("/irc")))),
             QByteArray(R"({"return_value": 1, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                        "\r\n"));
    QCOMPARE(bytes(older.answer(text(get("/irc")))),
             QByteArray(R"({"return_value": 1, "id": "1", "name": "aRest", "connected": true})"
                        "\r\n"));
    // No closing quote and no comma follow the pin: the quote seen there already belongs to "id".
    QCOMPARE(bytes(newer.answer(text(get("/mode/13/x")))),
             QByteArray(R"({"message": "Pin D13"id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                        "\r\n"));
    QCOMPARE(bytes(older.answer(text(get("/mode/13/x")))),
             QByteArray(R"({"message": "Pin D13"id": "1", "name": "aRest", "connected": true})"
                        "\r\n"));

    for (auto *board : {&older, &newer}) {
        board->answer(text(get("/digital/5/1")));
        board->answer(text(get("/digital/14/1")));
    }
    const QByteArray newerList = bytes(newer.answer(text(get("/digital/a"))));
    QVERIFY(newerList.startsWith(R"({"D0": 0, "D1": 0, "D2": 0, "D3": 0, "D4": 0, "D5": 1, "D6": 0, )"));
    QVERIFY(newerList.contains(R"("D13": 0, "D14": 1, "D15": 0, )"));
    QVERIFY(newerList.endsWith(R"("D53": 0, "id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                               "\r\n"));
    // 157 bytes of head, 531 of pin list and 71 of trailer make 759. The older trailer is 23 bytes
    // shorter, for want of "hardware": "esp8266" with its comma and blanks, which gives 736.
    QCOMPARE(BoardState::kHead.size() + std::size_t(newerList.size()), std::size_t(759));
    QCOMPARE(BoardState::kHead.size() + older.answer(text(get("/digital/a"))).size(), std::size_t(736));
    QCOMPARE(BoardState::kHead.size(), std::size_t(157));
}

// Whatever arrives, the body ends with the trailer and holds one line end.
void TestBoard::survivesRandomInput()
{
    static constexpr char kAlphabet[] = "/\r\n ?=&%+-0123456789aArdiuoIxcgtlmn\x7f\xff";
    // A fixed seed, so that a failure comes back on the next run with the same requests. The
    // generator is not restarted for the second board, which therefore gets other requests than
    // the first.
    QRandomGenerator random(20240601);
    for (const bool isNewer : {false, true}) {
        // One board takes all 20000 requests, so that its pins, and the pin left over from the
        // request before, are random as well.
        BoardState board(isNewer ? "esp8266" : "");
        const QByteArray trailer = isNewer ? kNewerTrailer : kOlderTrailer;
        for (int i = 0; i < 20000; ++i) {
            std::string request = random.bounded(4) ? "GET /" : "";
            const int length = random.bounded(40);
            for (int k = 0; k < length; ++k)
                request += kAlphabet[random.bounded(int(sizeof kAlphabet))]; // includes the NUL
            const QByteArray body = bytes(board.answer(request));
            // A body may be the trailer alone, as for a write without its value, and then starts
            // with a quote instead of a brace. The one line feed is the trailer's own; a second
            // could only come from the part before it.
            if (!body.endsWith(trailer) || (!body.startsWith('{') && body != trailer) || body.count('\n') != 1)
                QFAIL(
                    qPrintable("bad reply to " + QByteArray::fromStdString(request).toPercentEncoding() + ": " + body));
        }
    }
}

void TestBoard::answersASketchsDeclarations_data()
{
    QTest::addColumn<QByteArrayList>("variables");
    QTest::addColumn<QByteArray>("id");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("ledResult");
    QTest::addColumn<QByteArray>("olderRoot");
    QTest::addColumn<QByteArray>("newerRoot");
    QTest::addColumn<QByteArray>("olderTemperature"); // the body before the trailer; empty: no such variable
    QTest::addColumn<QByteArray>("newerTemperature");
    QTest::addColumn<QByteArray>("olderTrailer");
    QTest::addColumn<QByteArray>("newerTrailer");

    const QByteArray kitchenOlder = R"("id": "esp01", "name": "kitchen", "connected": true})"
                                    "\r\n";
    const QByteArray kitchenNewer = R"("id": "esp01", "name": "kitchen", "hardware": "esp8266", "connected": true})"
                                    "\r\n";
    // The library's own example, as measured.
    QTest::newRow("int, float and string")
        << QByteArrayList {"temperature=21", "voltage=3.3", "status=led on"} << QByteArray("esp01")
        << QByteArray("kitchen") << 1
        << QByteArray(R"({"variables": {"temperature": 21, "status": "led on", "voltage":  3.30}, )")
        << QByteArray(R"({"variables": {"temperature": 21, "voltage": 3.30, "status": "led on"}, )")
        << QByteArray(R"({"temperature": 21, )") << QByteArray(R"({"temperature": 21, )") << kitchenOlder
        << kitchenNewer;
    QTest::newRow("the README's board")
        << QByteArrayList {"temperature=21", "humidity=40"} << QByteArray("1") << QByteArray("kitchen") << 1
        << QByteArray(R"({"variables": {"temperature": 21, "humidity": 40}, )")
        << QByteArray(R"({"variables": {"temperature": 21, "humidity": 40}, )") << QByteArray(R"({"temperature": 21, )")
        << QByteArray(R"({"temperature": 21, )")
        << QByteArray(R"("id": "1", "name": "kitchen", "connected": true})"
                      "\r\n")
        << QByteArray(R"("id": "1", "name": "kitchen", "hardware": "esp8266", "connected": true})"
                      "\r\n");
    // One variable, so only its value's text varies between rows. Both forms round a float to two
    // decimals, and the older pads it to five characters: 3.30 gets a blank in front, 21.46 needs
    // none. Inside the lambda, row is the row's name and hides the helper.
    const auto floatRow = [&](const char *row, const QByteArray &value, const QByteArray &older,
                              const QByteArray &newer) {
        QTest::newRow(row) << QByteArrayList {"temperature=" + value} << QByteArray("1") << QByteArray("aRest") << 1
                           << "{\"variables\": {\"temperature\": " + older + "}, "
                           << "{\"variables\": {\"temperature\": " + newer + "}, "
                           << "{\"temperature\": " + older + ", "
                           << "{\"temperature\": " + newer + ", " << kOlderTrailer
                           << QByteArray(R"("id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                                         "\r\n");
    };
    floatRow("float rounded", "21.456", "21.46", "21.46");
    floatRow("negative float", "-0.5", "-0.50", "-0.50");
    floatRow("wide float", "1234.5678", "1234.57", "1234.57");
    floatRow("small float", "0.004", " 0.00", "0.00");
    floatRow("float with exponent", "1e5", "100000.00", "100000.00");
    floatRow("float 3.30", "3.30", " 3.30", "3.30");
    floatRow("negative int", "-7", "-7", "-7");
    floatRow("int with a plus", "+7", "7", "7");
    floatRow("largest int", "2147483647", "2147483647", "2147483647");
    floatRow("string", "warm", "\"warm\"", "\"warm\"");
    floatRow("quoted digits are a string", "\"21\"", "\"21\"", "\"21\"");
    floatRow("quotes and a backslash", R"(say "hi" \ ok)", R"("say "hi" \ ok")", R"("say \"hi\" \\ ok")");
    floatRow("empty string", "", "\"\"", "\"\"");
    floatRow("two signs are a string", "+-5", "\"+-5\"", "\"+-5\"");
    floatRow("inf is a string", "inf", "\"inf\"", "\"inf\"");
    // The empty temperature columns make the test expect the root record for /temperature.
    QTest::newRow("no variables") << QByteArrayList {} << QByteArray("1") << QByteArray("aRest") << 1 << kOlderRoot
                                  << kNewerRoot << QByteArray() << QByteArray() << kOlderTrailer << kNewerTrailer;
    QTest::newRow("an id that needs escaping")
        << QByteArrayList {} << QByteArray(R"(a"b\c)") << QByteArray("x y") << 1 << kOlderRoot << kNewerRoot
        << QByteArray() << QByteArray()
        << QByteArray(R"("id": "a"b\c", "name": "x y", "connected": true})"
                      "\r\n")
        << QByteArray(R"("id": "a\"b\\c", "name": "x y", "hardware": "esp8266", "connected": true})"
                      "\r\n");
    // The older library narrows a function's result to a byte.
    QTest::newRow("result past a byte") << QByteArrayList {} << QByteArray("1") << QByteArray("aRest") << 300
                                        << kOlderRoot << kNewerRoot << QByteArray() << QByteArray() << kOlderTrailer
                                        << kNewerTrailer;
    // -1 & 0xFF is 255, so that is what the older form returns, and the 300 of the row before
    // becomes 44; the newer returns both unchanged.
    QTest::newRow("negative result") << QByteArrayList {} << QByteArray("1") << QByteArray("aRest") << -1 << kOlderRoot
                                     << kNewerRoot << QByteArray() << QByteArray() << kOlderTrailer << kNewerTrailer;
}

// "/", "/temperature" and "/led?params=1", byte for byte, in both forms.
void TestBoard::answersASketchsDeclarations()
{
    QFETCH(QByteArrayList, variables);
    QFETCH(QByteArray, id);
    QFETCH(QByteArray, name);
    QFETCH(int, ledResult);
    QFETCH(QByteArray, olderRoot);
    QFETCH(QByteArray, newerRoot);
    QFETCH(QByteArray, olderTemperature);
    QFETCH(QByteArray, newerTemperature);
    QFETCH(QByteArray, olderTrailer);
    QFETCH(QByteArray, newerTrailer);

    for (const bool isNewer : {false, true}) {
        const QByteArray root = isNewer ? newerRoot : olderRoot;
        const QByteArray temperature = isNewer ? newerTemperature : olderTemperature;
        const QByteArray trailer = isNewer ? newerTrailer : olderTrailer;
        BoardState board(isNewer ? "esp8266" : "", sketch(variables, {{"led", ledResult}}, id, name));
        QCOMPARE(bytes(board.answer(text(get("/")))), root + trailer);
        // Without it, a path that matches nothing: the root record.
        QCOMPARE(bytes(board.answer(text(get("/temperature")))),
                 (temperature.isEmpty() ? root : temperature) + trailer);
        QCOMPARE(bytes(board.answer(text(get("/led?params=1")))),
                 returned(isNewer ? ledResult : ledResult & 0xFF) + trailer);
        QCOMPARE(bytes(board.answer(text(get("/irc?volume=551489775")))), returned(1) + trailer);
        QCOMPARE(bytes(board.answer(text(get("/id")))), "{" + trailer);
    }
}

void TestBoard::findsNamesAsTheLibraryDoes_data()
{
    QTest::addColumn<QByteArrayList>("variables");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("older");
    QTest::addColumn<QByteArray>("newer");

    // /temperature starts with both names. Declared in this order, the newer form's first match,
    // 1, can be told from the older's last, 2.
    const QByteArrayList both {"temp=1", "temperature=2"};
    QTest::newRow("by its start") << QByteArrayList {"temperature=21"} << get("/temperaturex")
                                  << QByteArray(R"({"temperature": 21, )") << QByteArray(R"({"temperature": 21, )");
    QTest::newRow("with a query") << QByteArrayList {"temperature=21"} << get("/temperature?x=1")
                                  << QByteArray(R"({"temperature": 21, )") << QByteArray(R"({"temperature": 21, )");
    QTest::newRow("ended by CR") << QByteArrayList {"temperature=21"} << QByteArray("GET /temperature\r")
                                 << QByteArray(R"({"temperature": 21, )") << QByteArray(R"({"temperature": 21, )");
    QTest::newRow("never ended") << QByteArrayList {"temperature=21"} << QByteArray("GET /temperature")
                                 << QByteArray(R"({"variables": {"temperature": 21}, )")
                                 << QByteArray(R"({"variables": {"temperature": 21}, )");
    QTest::newRow("case counts") << QByteArrayList {"temperature=21"} << get("/Temperature")
                                 << QByteArray(R"({"variables": {"temperature": 21}, )")
                                 << QByteArray(R"({"variables": {"temperature": 21}, )");
    QTest::newRow("after a command word, a pin")
        << QByteArrayList {"temperature=21"} << get("/digital/temperature") << returned(0) << returned(0);
    // The newer library stops at the first name that matches; the older
    // looks at them all, and the last one wins.
    QTest::newRow("two names match") << both << get("/temperature") << QByteArray(R"({"temperature": 2, )")
                                     << QByteArray(R"({"temp": 1, )");
    // The segment has to start with the declared name, not the other way round, so /temp does not
    // reach temperature.
    QTest::newRow("the shorter alone") << both << get("/temp") << QByteArray(R"({"temp": 1, )")
                                       << QByteArray(R"({"temp": 1, )");
    // Functions come after variables in the search: the older form's last match is the function,
    // which returns 7, and the newer's first is the variable with its 5.
    QTest::newRow("a variable before the function")
        << QByteArrayList {"led=5"} << get("/led?params=1") << returned(7) << QByteArray(R"({"led": 5, )");
    QTest::newRow("a variable before id")
        << QByteArrayList {"idle=3"} << get("/idle") << QByteArray(R"({"idle": 3, )") << QByteArray(R"({"idle": 3, )");
    QTest::newRow("id as before") << QByteArrayList {"idle=3"} << get("/id") << QByteArray("{") << QByteArray("{");
}

void TestBoard::findsNamesAsTheLibraryDoes()
{
    QFETCH(QByteArrayList, variables);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, newer);

    BoardState olderBoard("", sketch(variables, {{"led", 7}}));
    QCOMPARE(bytes(olderBoard.answer(text(request))), older + kOlderTrailer);
    BoardState newerBoard("esp8266", sketch(variables, {{"led", 7}}));
    QCOMPARE(bytes(newerBoard.answer(text(request))), newer + kNewerTrailer);
}

void TestBoard::driftingVariablesStayNumbers_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<QByteArray>("form"); // of the value, as a pattern (the older pads a float)

    QTest::newRow("int") << QByteArray("temperature=21") << QByteArray("-?[0-9]+");
    QTest::newRow("float") << QByteArray("temperature=21.5") << QByteArray(" *-?[0-9]+\\.[0-9][0-9]");
    QTest::newRow("negative float") << QByteArray("temperature=-0.05") << QByteArray(" *-?[0-9]+\\.[0-9][0-9]");
    // No int lies above this one, so the first step has to go down; a value that wrapped round
    // would fail the step check by far.
    QTest::newRow("largest int") << QByteArray("temperature=2147483647") << QByteArray("-?[0-9]+");
}

// It moves, in small steps, and stays near where it began, written as the
// number it was declared as.
void TestBoard::driftingVariablesStayNumbers()
{
    QFETCH(QByteArray, declaration);
    QFETCH(QByteArray, form);

    Sketch declared = sketch({declaration, "humidity=40"});
    // Set by hand, because sketch() has no parameter for it. humidity is left alone and serves as
    // the control at the end.
    declared.variables[0].drifts = true;
    const double start = declaration.mid(declaration.indexOf('=') + 1).toDouble();
    const double step = declaration.contains('.') ? 0.1 : 1;
    // Anchored at the brace and closed by "id", so the record may hold no other variable, and the
    // captured group is the whole value with its padding.
    const QRegularExpression record("^\\{\"temperature\": (" + QString::fromLatin1(form) + "), \"id\"");
    for (const bool isNewer : {false, true}) {
        BoardState board(isNewer ? "esp8266" : "", declared);
        QVERIFY(board.drifts());
        QSet<QByteArray> seen;
        double last = start;
        for (int i = 0; i < 200; ++i) {
            board.drift();
            const QByteArray reply = bytes(board.answer(text(get("/temperature"))));
            const auto match = record.match(QString::fromLatin1(reply));
            QVERIFY2(match.hasMatch(), reply);
            const QByteArray value = match.captured(1).toLatin1();
            const double now = value.trimmed().toDouble();
            // Each drift has to move by one step, up or down: from 21 to 20 or 22, from 21.50 to
            // 21.40 or 21.60. The tenth of a step allowed covers the error of decimals read back
            // as doubles.
            QVERIFY2(qAbs(qAbs(now - last) - step) < step / 10, value);
            QVERIFY2(qAbs(now - start) <= 10 * step + step / 10, value);
            seen.insert(value);
            last = now;
        }
        // A value that only hopped between two neighbours would pass the checks above and fail
        // here.
        QVERIFY(seen.size() > 2);
        QCOMPARE(bytes(board.answer(text(get("/humidity")))),
                 R"({"humidity": 40, )" + (isNewer ? kNewerTrailer : kOlderTrailer));
    }
}

// Makes no application object: the board is called directly and nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestBoard)
#include "tst_board.moc"
