/*
 * Feeds byte strings and argument lists to LogLine, LogWriter and BoardOptions and compares what
 * comes back with tables, with 20,000 seeded random inputs and with lines read from a pipe. The
 * escape tests run in both directions: unescaped() turns the printed form back into bytes, so an
 * escape that loses or confuses input fails as surely as a wrong one. The command line tests hand
 * rows of arguments to BoardOptions::parse(), which either sets an error or fills the options; for
 * the sketch rows, described() flattens that result into one string. The log writer test depends
 * on its order: write everything, then read, then write once more.
 */
#include "tests/tools/BoardBytes.h"
#include "tests/tools/Utf8.h"
#include "tools/board/BoardOptions.h"
#include "tools/board/LogLine.h"
#include "tools/board/LogWriter.h"

#include <QRandomGenerator>
#include <QTest>

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

// What the simulator's log makes of the bytes that come, and what the
// simulator makes of its command line.
class TestBoardInput : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs private slots as tests. A slot ending in _data is run first and fills the
    // table, then its namesake runs once for each row, so a pair must be renamed together.
    void logsControlBytesEscaped_data();
    void logsControlBytesEscaped();
    void logsOnlyWhatATerminalShows();
    void makesOneLogLinePerRequest_data();
    void makesOneLogLinePerRequest();
    void logCountsWhatItCannotWrite();
    void readsTheCommandLine_data();
    void readsTheCommandLine();
    void readsTheSketchFromTheCommandLine_data();
    void readsTheSketchFromTheCommandLine();
};

namespace {

QByteArray utf8Bytes(char32_t c)
{
    return QByteArray::fromStdString(utf8(c));
}

// Undoes the log's escapes; the input back, if they say exactly what came.
QByteArray unescaped(const QByteArray &line)
{
    QByteArray out;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        // A lone backslash at the end of the line gives kind 0, which matches no escape and ends
        // in the error return below.
        const char kind = i + 1 < line.size() ? line[i + 1] : char(0);
        // The digit count is fixed by the letter, so text right after an escape is not swallowed:
        // in "\x09b" the value is 09 and the b is an ordinary character.
        const int digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
        if (kind == '\\') {
            out += '\\';
            ++i;
        } else if (digits > 0) {
            bool ok = false;
            // Digits that are not hex, or none at all, leave ok false. The text returned then
            // differs from the expected input, so the caller's comparison fails and names the
            // position.
            const uint value = line.mid(i + 2, digits).toUInt(&ok, 16);
            if (!ok)
                return "bad escape at " + QByteArray::number(i);
            out += kind == 'x' ? QByteArray(1, char(value)) : utf8Bytes(char32_t(value));
            // Steps over the letter and the digits; the loop's own ++i accounts for the backslash.
            // For "\x09b" i goes from 0 to 3, then to 4, where the b is.
            i += 1 + digits;
        } else {
            // The "\[5 more bytes]" mark of a shortened log line ends up here too, so this
            // function suits the output of LogLine::escaped(), not that of LogLine::of().
            return "bad escape at " + QByteArray::number(i);
        }
    }
    return out;
}

// Shown as nothing, or acted on, by a terminal: what must never reach it raw.
bool hiddenOrControl(char32_t c)
{
    // The categories cover control bytes, bidi controls, zero-width characters, the byte order
    // mark and tag characters. Variation selectors and the grapheme joiner count as marks, and the
    // Hangul fillers as letters, so those have to be listed by code point or they would pass as
    // visible.
    const auto category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)
        || c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0 || (c >= 0x180B && c <= 0x180F);
}

} // namespace

void TestBoardInput::logsControlBytesEscaped_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("printed");

    QTest::newRow("plain") << QByteArray("/irc?volume=20DF10EF") << QByteArray("/irc?volume=20DF10EF");
    QTest::newRow("escapes stay escaped") << QByteArray("/a%20b") << QByteArray("/a%20b");
    // Every backslash that came is doubled. Without that, the four characters \x41 in a request
    // would read the same as an escaped byte 41.
    QTest::newRow("backslash") << QByteArray("/a\\x41\\") << QByteArray("/a\\\\x41\\\\");
    QTest::newRow("tab") << QByteArray("/a\tb") << QByteArray("/a\\x09b");
    QTest::newRow("line ends") << QByteArray("/\r\n") << QByteArray("/\\x0D\\x0A");
    // A QByteArray made from a plain literal stops at the first NUL, hence raw() for input that
    // contains one.
    QTest::newRow("nul and del") << raw("/\0\x7f") << QByteArray("/\\x00\\x7F");
    QTest::newRow("utf-8 as is") << QByteArray("/\xd0\x9f") << QByteArray("/\xd0\x9f");
    // An 8-bit terminal takes 0x9B for CSI; a UTF-8 one acts on U+009B the same.
    QTest::newRow("raw C1 bytes") << QByteArray("/\x9b"
                                                "31m\x80\x9f")
                                  << QByteArray("/\\x9B31m\\x80\\x9F");
    QTest::newRow("C1 as utf-8") << QByteArray("/\xc2\x9b"
                                               "31m\xc2\x85\xc2\x80")
                                 << QByteArray("/\\u009B31m\\u0085\\u0080");
    // C1 ends at U+009F; U+00A0 and U+00A9 lie beyond it and must come through unescaped.
    QTest::newRow("just past C1") << QByteArray("/\xc2\xa0\xc2\xa9") << QByteArray("/\xc2\xa0\xc2\xa9");
    QTest::newRow("soft hyphen") << QByteArray("/a\xc2\xad"
                                               "b")
                                 << QByteArray("/a\\u00ADb");
    QTest::newRow("bidi overrides") << QByteArray("/\xe2\x80\xaegpj.exe\xe2\x80\xad")
                                    << QByteArray("/\\u202Egpj.exe\\u202D");
    QTest::newRow("bidi embeddings") << QByteArray("/\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac")
                                     << QByteArray("/\\u202A\\u202B\\u202C");
    QTest::newRow("bidi isolates") << QByteArray("/\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9")
                                   << QByteArray("/\\u2066\\u2067\\u2068\\u2069");
    QTest::newRow("bidi marks") << QByteArray("/\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c")
                                << QByteArray("/\\u200E\\u200F\\u061C");
    QTest::newRow("line and paragraph separators") << QByteArray("/a\xe2\x80\xa8"
                                                                 "b\xe2\x80\xa9")
                                                   << QByteArray("/a\\u2028b\\u2029");
    QTest::newRow("zero-width") << QByteArray("/d\xe2\x80\x8bi\xe2\x80\x8cg\xe2\x80\x8d")
                                << QByteArray("/d\\u200Bi\\u200Cg\\u200D");
    QTest::newRow("word joiner and invisible operators")
        << QByteArray("/\xe2\x81\xa0\xe2\x81\xa2\xe2\x81\xa4") << QByteArray("/\\u2060\\u2062\\u2064");
    QTest::newRow("byte order mark") << QByteArray("/\xef\xbb\xbfid") << QByteArray("/\\uFEFFid");
    // Code points above U+FFFF do not fit four digits and take \U with eight.
    QTest::newRow("tag characters") << QByteArray("/\xf3\xa0\x80\x81\xf3\xa0\x81\x81\xf3\xa0\x81\xbf")
                                    << QByteArray("/\\U000E0001\\U000E0041\\U000E007F");
    QTest::newRow("variation selector") << QByteArray("/a\xef\xb8\x8f") << QByteArray("/a\\uFE0F");
    QTest::newRow("hangul filler") << QByteArray("/\xe3\x85\xa4") << QByteArray("/\\u3164");
    // U+200A, U+2027, U+202F, U+2070 and U+FEFE each sit one step outside an escaped range. An
    // off-by-one in a range limit would escape one of them.
    QTest::newRow("next to those ranges")
        << QByteArray("/\xe2\x80\x8a\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xb0\xef\xbb\xbe")
        << QByteArray("/\xe2\x80\x8a\xe2\x80\xa7\xe2\x80\xaf\xe2\x81\xb0\xef\xbb\xbe");
    // E2 announces three bytes and only two come, so there is no character to name and each byte
    // is escaped by itself.
    QTest::newRow("cut sequence") << QByteArray("/\xe2\x80") << QByteArray("/\\xE2\\x80");
    // C0 AE and E0 80 AE would both decode to 2E, a full stop, in more bytes than it needs. UTF-8
    // forbids that, so the bytes are shown as they came instead of as a dot.
    QTest::newRow("overlong form") << QByteArray("/\xc0\xae\xe0\x80\xae") << QByteArray("/\\xC0\\xAE\\xE0\\x80\\xAE");
    // ED A0 80 would be U+D800, a surrogate half, which is not valid in UTF-8.
    QTest::newRow("surrogate") << QByteArray("/\xed\xa0\x80") << QByteArray("/\\xED\\xA0\\x80");
    QTest::newRow("not utf-8 at all") << QByteArray("/\xff\xfe") << QByteArray("/\\xFF\\xFE");
    QTest::newRow("four bytes") << QByteArray("/\xf0\x9f\x98\x80") << QByteArray("/\xf0\x9f\x98\x80");
}

void TestBoardInput::logsControlBytesEscaped()
{
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, printed);
    QCOMPARE(bytes(LogLine::escaped(text(raw))), printed);
    // Checks the table itself: the expected text must lead back to the input, so a row cannot ask
    // for an ambiguous escape.
    QCOMPARE(unescaped(printed), raw);
}

// Whatever bytes arrive, the log gets well-formed UTF-8 without a single
// character a terminal would act on or hide, and says exactly what came.
void TestBoardInput::logsOnlyWhatATerminalShows()
{
    // Pieces of the sequences that matter, so that random runs hit their edges.
    static const QByteArrayList kPieces = {"a",        "\\",       "\\x41",
                                           "\x1b",     "\x7f",     "\x80",
                                           "\x9b",     "\x9f",     "\xa0",
                                           "\xbf",     "\xc0",     "\xc1",
                                           "\xc2",     "\xdf",     "\xe0",
                                           "\xe2",     "\xed",     "\xef",
                                           "\xf0",     "\xf3",     "\xf4",
                                           "\xf5",     "\xff",     "\x80\xaa",
                                           "\x80\xae", "\x81\xa6", "\x81\xa9",
                                           "\x80\xa8", "\x80\x8b", "\xbb\xbf",
                                           "\xa0\x80", "\xd0\x9f", QByteArray(1, '\0')};
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    QRandomGenerator random(20261224);
    for (int i = 0; i < 20000; ++i) {
        QByteArray input;
        // Joins 0 to 11 pieces, so the empty input occurs as well. About one piece in three is a
        // whole character; the others are fragments that may complete or break the sequence before
        // them.
        for (int k = random.bounded(12); k > 0; --k) {
            // Now and then a whole character from anywhere in Unicode.
            input += random.bounded(3) ? kPieces[random.bounded(int(kPieces.size()))]
                                       : utf8Bytes(char32_t(random.bounded(0x110000)));
        }
        const QByteArray printed = bytes(LogLine::escaped(text(input)));
        const QString shown = QString::fromUtf8(printed);
        // fromUtf8() puts U+FFFD in place of malformed bytes, so a stray 80 would come back as EF
        // BF BD and differ from printed. That makes the round trip a test for well-formed UTF-8.
        bool clean = shown.toUtf8() == printed && unescaped(printed) == input;
        // Goes by code point, not by QChar: in UTF-16 a tag character such as U+E0041 is two
        // surrogates, and neither of them would match the ranges in hiddenOrControl().
        for (const char32_t c : shown.toUcs4())
            clean = clean && !hiddenOrControl(c);
        // Both sides are given in hex, since the bytes at fault are the very ones that may not
        // show.
        if (!clean)
            QFAIL(qPrintable("logged " + printed.toHex(' ') + " for " + input.toHex(' ')));
    }
}

void TestBoardInput::makesOneLogLinePerRequest_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("line");

    // As many bytes as a log line shows. "GET /" takes 5 of them, which is where the kMaxShown - 5
    // in the rows below comes from.
    const QByteArray cut = QByteArray(LogLine::kMaxShown, 'a');
    QTest::newRow("request line") << QByteArray("GET /digital/4/1 HTTP/1.1\r\nHost: x\r\n\r\n")
                                  << QByteArray("GET /digital/4/1 -> 200");
    QTest::newRow("any method") << QByteArray("DELETE /x HTTP/1.0\r\n\r\n") << QByteArray("DELETE /x -> 200");
    QTest::newRow("no version") << QByteArray("GET /id\r\n") << QByteArray("GET /id -> 200");
    QTest::newRow("LF alone") << QByteArray("GET /id HTTP/1.1\nHost: x\n\n") << QByteArray("GET /id -> 200");
    QTest::newRow("no line end") << QByteArray("GET /digi") << QByteArray("GET /digi -> 200");
    // The version is dropped at the end of the line only; in the middle it is part of what was
    // asked for.
    QTest::newRow("version word elsewhere") << QByteArray("GET HTTP/1.1 x\r\n") << QByteArray("GET HTTP/1.1 x -> 200");
    // An empty first line still yields a log line, with nothing before the arrow's space.
    QTest::newRow("empty line") << QByteArray("\r\n\r\n") << QByteArray(" -> 200");
    QTest::newRow("garbage") << raw("\x16\x03\x01\x02\x00\x01") << QByteArray("\\x16\\x03\\x01\\x02\\x00\\x01 -> 200");
    // Exactly kMaxShown bytes once the version is gone, so the version must come off before the
    // length is measured, or this line would be cut.
    QTest::newRow("as long as shown") << "GET /" + cut.left(LogLine::kMaxShown - 5) + " HTTP/1.1\r\n"
                                      << "GET /" + cut.left(LogLine::kMaxShown - 5) + " -> 200";
    // 5 bytes of "GET /" and kMaxShown of 'a' are 5 too many, and that is the number the mark
    // gives.
    QTest::newRow("cut") << "GET /" + cut + " HTTP/1.1\r\n"
                         << "GET /" + cut.left(LogLine::kMaxShown - 5) + "\\[5 more bytes] -> 200";
    // One byte of room is left, but the next character needs two. It is not split: both characters
    // go, and their 4 bytes are counted.
    QTest::newRow("cut at a character") << "GET /" + cut.left(LogLine::kMaxShown - 6) + "\xd0\x9f\xd0\x9f HTTP/1.1\r\n"
                                        << "GET /" + cut.left(LogLine::kMaxShown - 6) + "\\[4 more bytes] -> 200";
    // The limit counts bytes received, not characters printed, so each \x01 uses up one although
    // it prints as four. Of 5 + 1000 bytes 256 are shown and 749 remain; that number is written
    // out and has to change along with kMaxShown.
    QTest::newRow("cut escapes") << "GET /" + QByteArray(1000, '\x01')
                                 << "GET /" + QByteArray("\\x01").repeated(LogLine::kMaxShown - 5)
            + "\\[749 more bytes] -> 200";
}

// The first line of what came, without its version, and capped.
void TestBoardInput::makesOneLogLinePerRequest()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, line);
    QCOMPARE(bytes(LogLine::of(text(received))), line);
}

// A log nobody reads takes every line it can and counts the others, and
// says so where they went once it is read again.
void TestBoardInput::logCountsWhatItCannotWrite()
{
    // ends[0] is the reading end, ends[1] the writing end.
    int ends[2];
#ifdef _WIN32
    // Binary mode keeps Windows from turning each "\n" into "\r\n", which the comparisons below
    // would not match.
    QCOMPARE(_pipe(ends, 4096, _O_BINARY), 0);
#else
    QCOMPARE(::pipe(ends), 0);
#endif
    // The stream takes over ends[1], so fclose() closes that descriptor; ends[0] has to be closed
    // separately.
    std::FILE *out = fdopen(ends[1], "wb");
    QVERIFY(out);
    constexpr int kLines = 10000;
    {
        // The block ends the writer's life before out is closed below; the other way round it
        // would be left holding a closed stream.
        LogWriter log(out, 4096);
        for (int i = 0; i < kLines; ++i) // none of these may wait for the reader
            log.write("line " + std::to_string(i));

        QByteArray all;
        char chunk[4096];
        // Reads until the first notice of dropped lines. The search covers all the text so far,
        // not the latest chunk, because a read may end in the middle of a line. " dropped\n" fits
        // both the singular and the plural notice.
        const auto readLines = [&] {
            while (!all.contains(" dropped\n")) {
                const auto n = ::read(ends[0], chunk, sizeof chunk);
                // A QVERIFY here would leave the lambda and not the test, so a failed read just
                // returns and is caught by the check in the loop further down.
                if (n <= 0)
                    return;
                all.append(chunk, n);
            }
        };
        readLines();
        // The writing end stays open, so the pipe reports no end of data. This line marks where
        // reading can stop, and shows that the log still takes lines after a gap.
        log.write("last");
        while (!all.endsWith("last\n")) {
            const auto n = ::read(ends[0], chunk, sizeof chunk);
            QVERIFY(n > 0);
            all.append(chunk, n);
        }

        // Every line whole and in order, and each gap said where it is.
        int next = 0;
        int dropped = 0;
        // Without the final line end removed, split() would add an empty last entry, which would
        // fail the comparison with "last".
        const QByteArrayList lines = all.chopped(1).split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("line ")) {
                QCOMPARE(line, "line " + QByteArray::number(next));
                ++next;
            } else if (line.endsWith(" log lines dropped") || line.endsWith(" log line dropped")) {
                // toInt() gives 0 for anything that is not a number, so the check below refuses a
                // garbled count as well as an empty gap.
                const int count = line.left(line.indexOf(' ')).toInt();
                QVERIFY(count > 0);
                next += count;
                dropped += count;
            } else {
                QCOMPARE(line, QByteArray("last"));
            }
        }
        // Lines written and lines counted as dropped add up to all that were sent, so none went
        // missing unreported, not even at the end.
        QCOMPARE(next, kLines);
        // Had everything fitted, the checks above would pass without a single drop having been
        // tried.
        QVERIFY2(dropped > 0, "a 4 KiB buffer and a pipe took all 10000 lines");
        QCOMPARE(lines.back(), QByteArray("last"));
    }
    std::fclose(out);
    ::close(ends[0]);
}

void TestBoardInput::readsTheCommandLine_data()
{
    // In rows with refused set, the other columns are mere fillers: the test returns before it
    // compares them.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("hardware");

    const QString local = QStringLiteral("127.0.0.1");
    QTest::newRow("defaults") << QStringList() << local << 8080 << false << false << QString();
    QTest::newRow("port") << QStringList {"--port", "9000"} << local << 9000 << false << false << QString();
    // Port 0 is valid here, so the accepted range is 0 to 65535; the rows with 65536 and -1 lie
    // just outside it.
    QTest::newRow("port with equals") << QStringList {"--port=0"} << local << 0 << false << false << QString();
    QTest::newRow("highest port") << QStringList {"--port", "65535"} << local << 65535 << false << false << QString();
    QTest::newRow("address") << QStringList {"--address", "::1", "--port", "1"} << QStringLiteral("::1") << 1 << false
                             << false << QString();
    QTest::newRow("address with equals") << QStringList {"--address=127.0.0.2"} << QStringLiteral("127.0.0.2") << 8080
                                         << false << false << QString();
    QTest::newRow("help") << QStringList {"--help"} << local << 8080 << true << false << QString();
    QTest::newRow("short help") << QStringList {"-h"} << local << 8080 << true << false << QString();
    QTest::newRow("port missing") << QStringList {"--port"} << local << 8080 << false << true << QString();
    QTest::newRow("port too big") << QStringList {"--port", "65536"} << local << 8080 << false << true << QString();
    QTest::newRow("port negative") << QStringList {"--port", "-1"} << local << 8080 << false << true << QString();
    QTest::newRow("port with junk") << QStringList {"--port", "80x"} << local << 8080 << false << true << QString();
    QTest::newRow("port empty") << QStringList {"--port="} << local << 8080 << false << true << QString();
    QTest::newRow("address empty") << QStringList {"--address", ""} << local << 8080 << false << true << QString();
    QTest::newRow("unknown option") << QStringList {"--verbose"} << local << 8080 << false << true << QString();
    QTest::newRow("hardware") << QStringList {"--hardware", "esp8266"} << local << 8080 << false << false
                              << QStringLiteral("esp8266");
    QTest::newRow("hardware with equals")
        << QStringList {"--hardware=esp32", "--port=1"} << local << 1 << false << false << QStringLiteral("esp32");
    QTest::newRow("hardware empty") << QStringList {"--hardware="} << local << 8080 << false << true << QString();
    QTest::newRow("hardware missing") << QStringList {"--hardware"} << local << 8080 << false << true << QString();
    // The value is x", "y: its quotes would end a JSON string early and add another.
    QTest::newRow("hardware breaking the JSON")
        << QStringList {"--hardware", "x\", \"y"} << local << 8080 << false << true << QString();
    // 33 characters are one of the lengths refused; "esp8266" and "esp32" are well within the
    // limit.
    QTest::newRow("hardware too long") << QStringList {"--hardware", QString(33, 'a')} << local << 8080 << false << true
                                       << QString();
    QTest::newRow("bare word") << QStringList {"8080"} << local << 8080 << false << true << QString();
}

void TestBoardInput::readsTheCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, address);
    QFETCH(int, port);
    QFETCH(bool, help);
    QFETCH(bool, refused);
    QFETCH(QString, hardware);

    // Holds the arguments alone, without the program's name in front; the "defaults" row passes an
    // empty list.
    std::vector<std::string> argv;
    for (const auto &arg : args)
        argv.push_back(arg.toStdString());
    const auto options = BoardOptions::parse(argv);
    // A non-empty error is the sign of refusal, whatever its wording, so messages can be reworded
    // without touching the table.
    QCOMPARE(!options.error.empty(), refused);
    if (refused)
        return;
    QCOMPARE(QString::fromStdString(options.address), address);
    QCOMPARE(options.port, port);
    QCOMPARE(options.help, help);
    QCOMPARE(QString::fromStdString(options.hardware), hardware);
}

namespace {

// "id|name|serial|temperature int 21 drifts,...|irc 1,led 1", or the error.
QString described(const BoardOptions &options)
{
    if (!options.error.empty())
        return QStringLiteral("refused");
    QStringList variables;
    for (const auto &v : options.sketch.variables) {
        const char *kind = v.kind == Sketch::Variable::Kind::Int ? "int"
            : v.kind == Sketch::Variable::Kind::Float            ? "float"
                                                                 : "string";
        // QString::number() prints a double with six significant digits, which hides the rounding
        // of the float: 3.3 stored as a float still reads "3.3" and not 3.29999995.
        const QString value = v.kind == Sketch::Variable::Kind::Int ? QString::number(v.integer)
            : v.kind == Sketch::Variable::Kind::Float               ? QString::number(double(v.real))
                                                                    : QString::fromStdString(v.text);
        variables << QString::fromStdString(v.name) + ' ' + kind + ' ' + value + (v.drifts ? " drifts" : "");
    }
    QStringList functions;
    for (const auto &f : options.sketch.functions)
        functions << QString::fromStdString(f.name) + ' ' + QString::number(f.result);
    // "serial" takes the place of the address, so a row for a serial board says nothing about the
    // address. The port is not part of the string either.
    return QStringList {QString::fromStdString(options.sketch.id), QString::fromStdString(options.sketch.name),
                        options.serial ? QStringLiteral("serial") : QString::fromStdString(options.address),
                        variables.join(','), functions.join(',')}
        .join('|');
}

} // namespace

void TestBoardInput::readsTheSketchFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("sketch");

    // No variables leaves an empty field, hence the two bars in a row. The irc function is there
    // without being asked for, with result 1.
    QTest::newRow("defaults") << QStringList() << QStringLiteral("1|aRest|127.0.0.1||irc 1");
    QTest::newRow("the README's board")
        << QStringList {"--name",      "kitchen",    "--variable",  "temperature=21", "--drift",
                        "temperature", "--variable", "humidity=40", "--function",     "led=1"}
        << QStringLiteral("1|kitchen|127.0.0.1|temperature int 21 drifts,humidity int 40|irc 1,led 1");
    QTest::newRow("id and name with equals")
        << QStringList {"--id=esp01", "--name=my board"} << QStringLiteral("esp01|my board|127.0.0.1||irc 1");
    // --bind sets the same address that --address does.
    QTest::newRow("bind") << QStringList {"--id", "2", "--name", "second", "--port", "8080", "--bind", "127.0.0.3"}
                          << QStringLiteral("2|second|127.0.0.3||irc 1");
    // The spelling of the value picks the kind: 21 is an int, 3.3 and 1e3 are floats, the rest are
    // strings. Quotes force a string and are taken off, so "21" in quotes becomes the text 21, and
    // an empty value is an empty string.
    QTest::newRow("each kind") << QStringList {"--variable", "t=21",     "--variable", "v=3.3",
                                               "--variable", "s=led on", "--variable", "q=\"21\"",
                                               "--variable", "e=",       "--variable", "x=1e3"}
                               << QStringLiteral("1|aRest|127.0.0.1|t int 21,v float 3.3,s string led on,q string 21,"
                                                 "e string ,x float 1000|irc 1");
    // The first equals sign divides name from value; later ones belong to the value.
    QTest::newRow("value with an equals sign")
        << QStringList {"--variable", "s=a=b"} << QStringLiteral("1|aRest|127.0.0.1|s string a=b|irc 1");
    // --drift may come before its variable, so whether the name exists can be judged only once all
    // the arguments are read.
    QTest::newRow("drift of a float, named first") << QStringList {"--drift", "v", "--variable", "v=-0.5"}
                                                   << QStringLiteral("1|aRest|127.0.0.1|v float -0.5 drifts|irc 1");
    // Giving irc a result replaces the built-in one in its place and does not count as naming a
    // function twice.
    QTest::newRow("irc's result") << QStringList {"--function", "irc=0", "--function", "bright=-42"}
                                  << QStringLiteral("1|aRest|127.0.0.1||irc 0,bright -42");
    QTest::newRow("serial") << QStringList {"--serial", "--variable", "temperature=24"}
                            << QStringLiteral("1|aRest|serial|temperature int 24|irc 1");

    const QString refused = QStringLiteral("refused");
    QTest::newRow("variable without a value") << QStringList {"--variable", "temperature"} << refused;
    QTest::newRow("variable without a name") << QStringList {"--variable", "=21"} << refused;
    QTest::newRow("variable name with a slash") << QStringList {"--variable", "a/b=1"} << refused;
    QTest::newRow("variable name with a quote") << QStringList {"--variable", "a\"b=1"} << refused;
    QTest::newRow("variable name with a space") << QStringList {"--variable", "a b=1"} << refused;
    QTest::newRow("variable twice") << QStringList {"--variable", "t=1", "--variable", "t=2"} << refused;
    // One past the largest 32-bit int, 2147483647. It is refused, not quietly turned into a float
    // or a string.
    QTest::newRow("int out of range") << QStringList {"--variable", "t=2147483648"} << refused;
    // A float reaches about 3.4e38, so 1e39 would become infinity.
    QTest::newRow("float out of range") << QStringList {"--variable", "t=1e39"} << refused;
    QTest::newRow("control byte in a value") << QStringList {"--variable", "t=a\nb"} << refused;
    QTest::newRow("drift of nothing") << QStringList {"--drift", "t"} << refused;
    // Drift needs a number to move, so a variable that turned out a string cannot have it.
    QTest::newRow("drift of a string") << QStringList {"--variable", "t=warm", "--drift", "t"} << refused;
    QTest::newRow("function without a result") << QStringList {"--function", "led"} << refused;
    QTest::newRow("function with a word") << QStringList {"--function", "led=on"} << refused;
    QTest::newRow("function with a float") << QStringList {"--function", "led=1.5"} << refused;
    QTest::newRow("function result past an int") << QStringList {"--function", "led=2147483648"} << refused;
    QTest::newRow("function twice") << QStringList {"--function", "led=1", "--function", "led=2"} << refused;
    QTest::newRow("id with a line end") << QStringList {"--id", "a\r\nb"} << refused;
    QTest::newRow("name missing") << QStringList {"--name"} << refused;
    // Each option is valid alone; the combination is what gets refused.
    QTest::newRow("serial and a port") << QStringList {"--serial", "--port", "1"} << refused;
    QTest::newRow("serial with a value") << QStringList {"--serial=1"} << refused;
}

void TestBoardInput::readsTheSketchFromTheCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, sketch);

    std::vector<std::string> argv;
    for (const auto &arg : args)
        argv.push_back(arg.toStdString());
    // One comparison covers both outcomes, since a refused command line is described as "refused".
    QCOMPARE(described(BoardOptions::parse(argv)), sketch);
}

// Runs the tests without creating an application object; nothing here needs an event loop. The moc
// file is included after it because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_APPLESS_MAIN(TestBoardInput)
#include "tst_board_input.moc"
