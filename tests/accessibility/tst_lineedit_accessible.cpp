/*
 * Puts questions to the accessibility interface of a QLineEdit and checks the answers against
 * three yardsticks: written-out partitions of the text, the box's own caret, selection and text,
 * and the interface Qt itself gives. The Qt interface has to be taken before
 * installAccessibility() runs, so initTestCase() fetches it first and keeps its box alive for the
 * later comparison. The helpers turn the out-parameters of the text calls into Unit values that
 * the partition test can walk and compare. The program also has a second way in: started with
 * --word-query, it answers one query on stdout and exits, and wordQueryAtStartAnswers() runs it
 * that way as a child.
 */
#include "accessibility/Accessibility.h"

#include <QAccessible>
#include <QIntValidator>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include <memory>

// The box as a screen reader asks it: units of every kind at every offset,
// attribute runs, the caret and selection, geometry and edits.
class TestLineEditAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void wordQueryAtStartAnswers_data();
    void wordQueryAtStartAnswers();
    void unitsCoverTheTextAtEveryOffset_data();
    void unitsCoverTheTextAtEveryOffset();
    void attributeRunCoversTheText_data();
    void attributeRunCoversTheText();
    void looksAsQtOwnInterface_data();
    void looksAsQtOwnInterface();
    void caretAndSelectionFollowTheBox();
    void characterRectsMatchWhereTheBoxPutsTheCaret_data();
    void characterRectsMatchWhereTheBoxPutsTheCaret();
    void editsBehaveAsTyping_data();
    void editsBehaveAsTyping();

private:
    // Qt's own interface for a box made before ours were installed.
    std::unique_ptr<QLineEdit> qtBox;
    // Not owned here: Qt's accessibility cache holds the interface and drops it when its box is
    // destroyed, so it is good only as long as qtBox lives.
    QAccessibleInterface *qtInterface = nullptr;
};

namespace {

// The partition test treats the last three as the whole text and the first three as real
// divisions; a kind added here needs a branch there for its expected units.
const QAccessible::TextBoundaryType kKinds[] = {
    QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
    QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary,
};

// Null when the box has no interface or the interface has no text side. The first query for a box
// fixes which interface it gets, as Qt caches it per object.
QAccessibleTextInterface *textOf(QLineEdit *box)
{
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box);
    return a ? a->textInterface() : nullptr;
}

// A half-open range in UTF-16 units with the text reported for it: for "8080" inside "  8080 "
// start is 2 and end is 6, so the length is end - start.
struct Unit {
    QString text;
    int start;
    int end;
};

Unit unitAt(QAccessibleTextInterface *t, int offset, QAccessible::TextBoundaryType kind)
{
    Unit u;
    u.text = t->textAtOffset(offset, kind, &u.start, &u.end);
    return u;
}

// The unit before the one that holds the offset, not the text just left of the offset. For words
// in "  8080 ", offset 4 lies in 2..6, so the answer is the two spaces at 0..2.
Unit unitBefore(QAccessibleTextInterface *t, int offset, QAccessible::TextBoundaryType kind)
{
    Unit u;
    u.text = t->textBeforeOffset(offset, kind, &u.start, &u.end);
    return u;
}

// The counterpart on the right: for words in "  8080 ", offset 4 gives the space at 6..7, and
// offset 6, already in the last unit, gives an empty range at 7.
Unit unitAfter(QAccessibleTextInterface *t, int offset, QAccessible::TextBoundaryType kind)
{
    Unit u;
    u.text = t->textAfterOffset(offset, kind, &u.start, &u.end);
    return u;
}

// Each UTF-16 unit of a text that has no pairs or marks, one a unit.
QStringList eachUnit(const QString &text)
{
    QStringList units;
    for (QChar c : text)
        units << QString(c);
    return units;
}

// In a child process: one word query at 0 through the interface chosen, its
// answer on stdout.
int wordQuery(const QString &which, const QString &text)
{
    // This has to come before textOf() below, which creates and caches the interface. Any value
    // other than "ours" leaves Qt's own in place.
    if (which == u"ours")
        installAccessibility();
    QLineEdit box;
    box.setText(text);
    // No expected answer begins with -1, so a call that leaves the range unwritten shows up in the
    // comparison.
    int start = -1;
    int end = -1;
    const QString word = textOf(&box)->textAtOffset(0, QAccessible::WordBoundary, &start, &end);
    // The word goes last because it may itself hold spaces; the two numbers before it cannot.
    printf("%d %d %s\n", start, end, qPrintable(word));
    return 0;
}

// Builds the failure message that names the case inside nested loops. The kind appears as its enum
// number, and the text is filled in last so that a percent sign in it is not taken for a
// placeholder.
QString describe(const QString &text, QAccessible::TextBoundaryType kind, int offset)
{
    return QStringLiteral("kind %1, offset %2 in \"%3\"").arg(int(kind)).arg(offset).arg(text);
}

} // namespace

void TestLineEditAccessible::initTestCase()
{
    // Qt's interface is created and cached for this box while only Qt's factory is there, so the
    // installation below does not change it. With the two steps swapped, looksAsQtOwnInterface()
    // would compare our interface with itself. A failure here ends the run before any test.
    qtBox = std::make_unique<QLineEdit>();
    qtInterface = QAccessible::queryAccessibleInterface(qtBox.get());
    QVERIFY(qtInterface);
    installAccessibility();
}

void TestLineEditAccessible::wordQueryAtStartAnswers_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("answer");

    // An answer reads "start end word", as wordQuery() prints it: the brace alone is a word, at
    // 0..1.
    QTest::newRow("ours, a reply") << "ours"
                                   << "{\"a\": 1}"
                                   << "0 1 {";
    // The space is lost when both sides are trimmed, so this row in effect checks the range 0..1
    // only.
    QTest::newRow("ours, a leading space") << "ours"
                                           << " 8080"
                                           << "0 1  ";
    // Letters and digits run together into one word, so the range reaches the end of the text, 6.
    QTest::newRow("ours, a word") << "ours"
                                  << "GPIO13"
                                  << "0 6 GPIO13";
    QTest::newRow("Qt's own, a reply") << "qt"
                                       << "{\"a\": 1}"
                                       << "0 1 {";
}

// The query runs in a child process, so that a loop shows as a failure and the
// suite goes on.
void TestLineEditAccessible::wordQueryAtStartAnswers()
{
    QFETCH(QString, which);
    QFETCH(QString, text);
    QFETCH(QString, answer);

    QProcess child;
    // Starts this same executable. With the program name these make the four arguments main()
    // looks for, and as no shell is involved, quotes, braces and the leading space arrive as they
    // are.
    child.start(QCoreApplication::applicationFilePath(), {"--word-query", which, text});
    QVERIFY(child.waitForStarted());
    // False when the 10 seconds run out, which is how an endless loop in the child is seen.
    const bool answered = child.waitForFinished(10000);
    if (!answered) {
        // The second wait lets the killed process really end before the QProcess goes out of
        // scope.
        child.kill();
        child.waitForFinished();
    }
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // The expectation applies to the next check, so it must stand right before it. Abort leaves
    // the function when that check fails as expected, before the output is compared; if the query
    // does answer, the unexpected pass is reported as a failure.
    if (which == u"qt")
        QEXPECT_FAIL("", "Qt 6.4's line edit loops on a word query at 0 before a non-word character", Abort);
#endif
    QVERIFY2(answered, "the word query did not return within 10 s");
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), answer.trimmed());
}

void TestLineEditAccessible::unitsCoverTheTextAtEveryOffset_data()
{
    // Only characters, words and sentences need a column; for lines, paragraphs and no boundary
    // the expected units follow from the text itself.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("chars");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("sentences");

    // In UTF-16 units e and smile are 2 long and coder is 5 (2 + 1 + 2), so offsets can fall
    // inside a single visible character.
    const QString e = QStringLiteral("e\u0301");                        // e and a combining acute
    const QString smile = QStringLiteral("\U0001F600");                 // a surrogate pair
    const QString coder = QStringLiteral("\U0001F469\u200D\U0001F4BB"); // one emoji of three

    QTest::newRow("empty") << QString() << QStringList() << QStringList() << QStringList();
    // No two neighbours here join into a word, so words and characters are the same list.
    QTest::newRow("a reply") << "{\"a\": 1}" << QStringList {"{", "\"", "a", "\"", ":", " ", "1", "}"}
                             << QStringList {"{", "\"", "a", "\"", ":", " ", "1", "}"} << QStringList {"{\"a\": 1}"};
    // A run of spaces is one word but separate characters: the words lie at 0..2, 2..6 and 6..7.
    QTest::newRow("spaces around") << "  8080 " << QStringList {" ", " ", "8", "0", "8", "0", " "}
                                   << QStringList {"  ", "8080", " "} << QStringList {"  8080 "};
    // Unlike spaces, punctuation marks do not join: three dots are three words.
    QTest::newRow("punctuation around") << "...ok!?" << QStringList {".", ".", ".", "o", "k", "!", "?"}
                                        << QStringList {".", ".", ".", "ok", "!", "?"} << QStringList {"...ok!?"};
    // A dot between digits ends neither a word nor a sentence, so the whole address is read as
    // one.
    QTest::newRow("a host") << "192.168.4.1" << eachUnit("192.168.4.1") << QStringList {"192.168.4.1"}
                            << QStringList {"192.168.4.1"};
    QTest::newRow("combining marks") << e + "t" + e << QStringList {e, "t", e} << QStringList {e + "t" + e}
                                     << QStringList {e + "t" + e};
    // With no letter before it to belong to, the mark is a unit of its own, and the word starts
    // after it.
    QTest::newRow("a combining mark first")
        << QStringLiteral("\u0301ab") << QStringList {QStringLiteral("\u0301"), "a", "b"}
        << QStringList {QStringLiteral("\u0301"), "ab"} << QStringList {QStringLiteral("\u0301ab")};
    // Characters lie at 0..2, 2..3 and 3..5; offset 1, in the middle of the first pair, must still
    // answer 0..2.
    QTest::newRow("surrogate pairs") << smile + "a" + smile << QStringList {smile, "a", smile}
                                     << QStringList {smile, "a", smile} << QStringList {smile + "a" + smile};
    QTest::newRow("one emoji of three") << coder + "!" << QStringList {coder, "!"} << QStringList {coder, "!"}
                                        << QStringList {coder + "!"};
    // The space after the full stop belongs to the first sentence, which covers 0..12; the second
    // covers 12..17.
    QTest::newRow("two sentences") << QStringLiteral("Нет ответа. Тест!")
                                   << eachUnit(QStringLiteral("Нет ответа. Тест!"))
                                   << QStringList {"Нет", " ", "ответа", ".", " ", "Тест", "!"}
                                   << QStringList {"Нет ответа. ", "Тест!"};
}

// Every kind at every offset, -2 (the caret), -1 (the end) and past the end:
// the units partition the text as Unicode segments it, each offset lies in its
// unit, the text given is the range's, and before/after are the neighbours.
void TestLineEditAccessible::unitsCoverTheTextAtEveryOffset()
{
    QFETCH(QString, text);
    QFETCH(QStringList, chars);
    QFETCH(QStringList, words);
    QFETCH(QStringList, sentences);

    QLineEdit box;
    box.setText(text);
    QAccessibleTextInterface *t = textOf(&box);
    QVERIFY(t);
    const int length = int(text.size());
    // Counted in UTF-16 units, not visible characters: the emoji of three with its "!" gives 6.
    QCOMPARE(t->characterCount(), length);

    for (QAccessible::TextBoundaryType kind : kKinds) {
        // A line edit holds a single line, so for these kinds the answer is the full text at any
        // offset and nothing lies before or after it.
        const bool whole = kind == QAccessible::LineBoundary || kind == QAccessible::ParagraphBoundary
            || kind == QAccessible::NoBoundary;

        // The partition, walked unit by unit from the start.
        QStringList units;
        // Each unit's end is the next one's start, so gaps and overlaps fail. Requiring end >
        // offset also keeps the walk itself from going on forever, since a failed check leaves the
        // function.
        for (int offset = 0; offset < length;) {
            const Unit u = unitAt(t, offset, kind);
            QVERIFY2(u.start == offset && u.end > offset, qPrintable(describe(text, kind, offset)));
            units << u.text;
            offset = u.end;
        }
        // An empty text expects no units for any kind, because the walk above never takes a step.
        const QStringList expected = whole      ? (text.isEmpty() ? QStringList() : QStringList {text})
            : kind == QAccessible::CharBoundary ? chars
            : kind == QAccessible::WordBoundary ? words
                                                : sentences;
        QCOMPARE(units, expected);

        // Goes through every offset, not just unit starts, and includes the position after the
        // last character, where a division answers with an empty range at length.
        for (int offset = 0; offset <= length; ++offset) {
            const QString where = describe(text, kind, offset);
            const Unit u = unitAt(t, offset, kind);
            // Checked first, so that the mid() below compares a range known to lie in the text.
            QVERIFY2(u.start >= 0 && u.start <= u.end && u.end <= length, qPrintable(where));
            QCOMPARE(u.text, text.mid(u.start, u.end - u.start));
            if (whole)
                QVERIFY2(u.start == 0 && u.end == length, qPrintable(where));
            else if (offset < length)
                QVERIFY2(u.start <= offset && offset < u.end, qPrintable(where));
            else
                QVERIFY2(u.start == length && u.end == length, qPrintable(where));

            const Unit b = unitBefore(t, offset, kind);
            QCOMPARE(b.text, text.mid(b.start, b.end - b.start));
            // The unit before must touch this one, be non-empty and be the same range that a query
            // at its start gives. At offset 7 of "  8080 " the unit is the empty 7..7, and the one
            // before it is the space at 6..7.
            if (!whole && u.start > 0) {
                QVERIFY2(b.end == u.start && b.start < b.end, qPrintable(where));
                const Unit back = unitAt(t, b.start, kind);
                QVERIFY2(back.start == b.start && back.end == b.end, qPrintable(where));
            } else if (!whole && u.start == length && length > 0) {
                QVERIFY2(b.end == length && b.start < length, qPrintable(where));
            } else {
                // In the first unit, or for a whole-text kind, nothing comes before; where the
                // empty range lies is left open.
                QVERIFY2(b.text.isEmpty() && b.start == b.end, qPrintable(where));
            }

            const Unit a = unitAfter(t, offset, kind);
            QCOMPARE(a.text, text.mid(a.start, a.end - a.start));
            // The mirror of the case before, except that when nothing follows the empty range is
            // pinned to the end of the text.
            if (!whole && u.end < length) {
                QVERIFY2(a.start == u.end && a.end > a.start, qPrintable(where));
                const Unit next = unitAt(t, a.start, kind);
                QVERIFY2(next.start == a.start && next.end == a.end, qPrintable(where));
            } else {
                QVERIFY2(a.text.isEmpty() && a.start == a.end && a.end == length, qPrintable(where));
            }
        }

        // -1 is the end, -2 the caret; past either end is refused.
        const Unit atEnd = unitAt(t, length, kind);
        const Unit minusOne = unitAt(t, -1, kind);
        QCOMPARE(minusOne.start, atEnd.start);
        QCOMPARE(minusOne.end, atEnd.end);
        const int caret = length / 2;
        box.setCursorPosition(caret);
        // Asks for the position the box reports rather than the one requested, so the comparison
        // holds wherever the caret really stands.
        const Unit atCaret = unitAt(t, box.cursorPosition(), kind);
        const Unit minusTwo = unitAt(t, -2, kind);
        QCOMPARE(minusTwo.start, atCaret.start);
        QCOMPARE(minusTwo.end, atCaret.end);
        // The first values beyond either end, as -1 and -2 have meanings of their own. A refusal
        // is an empty text with both ends -1, unlike the empty range at a valid position that
        // marks "nothing there".
        for (int outside : {length + 1, -3}) {
            for (const Unit &u :
                 {unitAt(t, outside, kind), unitBefore(t, outside, kind), unitAfter(t, outside, kind)}) {
                QVERIFY(u.text.isEmpty());
                QCOMPARE(u.start, -1);
                QCOMPARE(u.end, -1);
            }
        }
    }
}

void TestLineEditAccessible::attributeRunCoversTheText_data()
{
    QTest::addColumn<QString>("text");
    // With no text the run is still a valid one, 0..0, not a refusal.
    QTest::newRow("empty") << QString();
    QTest::newRow("a port") << "8080";
    QTest::newRow("a reply") << "{\"a\": 1}";
}

// A reader reads a value as far as the attribute run it is given: the run is
// the whole text wherever it is asked, the end included.
void TestLineEditAccessible::attributeRunCoversTheText()
{
    QFETCH(QString, text);
    QLineEdit box;
    box.setText(text);
    QAccessibleTextInterface *t = textOf(&box);
    const int length = int(text.size());
    for (int offset = -1; offset <= length; ++offset) {
        // Starts from a value that is neither a right answer nor the refusal, so an unwritten
        // range fails.
        int start = -2;
        int end = -2;
        t->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, length);
    }
    int start = 0;
    int end = 0;
    // One past the end is refused. Here the variables start at 0, so the -1 has to come from the
    // call.
    t->attributes(length + 1, &start, &end);
    QCOMPARE(start, -1);
    QCOMPARE(end, -1);
}

void TestLineEditAccessible::looksAsQtOwnInterface_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("echo");

    QTest::newRow("a named box") << "8080"
                                 << "Порт"
                                 << "" << false << true << int(QLineEdit::Normal);
    QTest::newRow("an empty box") << ""
                                  << "Ответ платы"
                                  << "" << false << true << int(QLineEdit::Normal);
    // With neither name nor value, the placeholder is the only text the box has to offer, so this
    // row shows whether both interfaces report it in the same places.
    QTest::newRow("a placeholder") << ""
                                   << ""
                                   << "Адрес" << false << true << int(QLineEdit::Normal);
    QTest::newRow("read-only") << "{}"
                               << "Ответ"
                               << "" << true << true << int(QLineEdit::Normal);
    QTest::newRow("disabled") << "1"
                              << "Код"
                              << "" << false << false << int(QLineEdit::Normal);
    QTest::newRow("password") << "secret"
                              << "Пароль"
                              << "" << false << true << int(QLineEdit::Password);
}

// Role, states, name, value and description are what Qt's own would give.
void TestLineEditAccessible::looksAsQtOwnInterface()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, placeholder);
    QFETCH(bool, readOnly);
    QFETCH(bool, enabled);
    QFETCH(int, echo);

    QLineEdit ours;
    // Both boxes get every property in every row, because qtBox is shared by all rows and would
    // otherwise carry over, say, read-only from the row before. Neither is shown or focused, so
    // their states can be compared as a whole.
    for (QLineEdit *box : {qtBox.get(), &ours}) {
        box->setText(text);
        box->setAccessibleName(name);
        box->setPlaceholderText(placeholder);
        box->setReadOnly(readOnly);
        box->setEnabled(enabled);
        box->setEchoMode(QLineEdit::EchoMode(echo));
    }
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&ours);
    QVERIFY(a != qtInterface);
    QVERIFY(a->editableTextInterface());
    QCOMPARE(a->role(), qtInterface->role());
    QCOMPARE(a->state(), qtInterface->state());
    for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Help})
        QCOMPARE(a->text(kind), qtInterface->text(kind));
    // A hidden password is not compared with Qt's wording; what counts is that the typed text
    // appears neither as the value nor through the text interface.
    if (echo == QLineEdit::Normal) {
        QCOMPARE(a->text(QAccessible::Value), qtInterface->text(QAccessible::Value));
        QCOMPARE(a->textInterface()->text(0, -1), text);
    } else {
        QVERIFY(!a->text(QAccessible::Value).contains(text));
        QVERIFY(!a->textInterface()->text(0, -1).contains(text));
    }
    QCOMPARE(a->actionInterface()->actionNames(), qtInterface->actionInterface()->actionNames());
}

void TestLineEditAccessible::caretAndSelectionFollowTheBox()
{
    QLineEdit box;
    box.setText(QStringLiteral("{\"a\": 1}"));
    QAccessibleTextInterface *t = textOf(&box);

    t->setCursorPosition(3);
    QCOMPARE(box.cursorPosition(), 3);
    QCOMPARE(t->cursorPosition(), 3);
    QCOMPARE(t->selectionCount(), 0);
    int start = 0;
    int end = 0;
    // With nothing selected, index 0 names no selection and the start comes back as -1.
    t->selection(0, &start, &end);
    QCOMPARE(start, -1);

    // The first argument is the selection's index, then a half-open range: 1..4 takes the two
    // quotes and the letter between them.
    t->setSelection(0, 1, 4);
    QCOMPARE(box.selectedText(), QStringLiteral("\"a\""));
    QCOMPARE(t->selectionCount(), 1);
    t->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 4);
    // A line edit has one selection, so adding replaces the earlier one instead of joining it. The
    // -1 means the end, 8 here, which leaves the last three characters selected.
    t->addSelection(5, -1);
    QCOMPARE(box.selectedText(), QStringLiteral(" 1}"));
    t->removeSelection(0);
    QVERIFY(!box.hasSelectedText());
    QCOMPARE(t->selectionCount(), 0);
}

void TestLineEditAccessible::characterRectsMatchWhereTheBoxPutsTheCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<Qt::Alignment>("alignment");

    QTest::newRow("a reply, caret at the start") << "{\"a\": 1}" << 0 << Qt::Alignment(Qt::AlignLeft);
    // Right alignment moves the text away from the left edge, so rectangles measured from there
    // would miss.
    QTest::newRow("Cyrillic, right-aligned") << "Нет ответа" << 4 << Qt::Alignment(Qt::AlignRight);
    // The text is 203 units long and far wider than the box; with the caret at 203 the box scrolls
    // and its first characters lie out of view on the left.
    QTest::newRow("scrolled to its end") << QString(200, u'W') + "end" << 203 << Qt::Alignment(Qt::AlignLeft);
}

// A character's rectangle is where the box puts the caret before it; the
// character at a point is the one whose rectangle holds it.
void TestLineEditAccessible::characterRectsMatchWhereTheBoxPutsTheCaret()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(Qt::Alignment, alignment);

    QWidget window;
    QLineEdit box(&window);
    box.setGeometry(10, 10, 200, 24);
    box.setAlignment(alignment);
    box.setText(text);
    box.setCursorPosition(caret);
    window.show();
    // The rectangles are in screen coordinates, so the window has to be on screen before they are
    // asked for.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleTextInterface *t = textOf(&box);

    int checked = 0;
    // Characters scrolled out on the left have negative positions, so the start value lies far
    // below them and the first comparison passes.
    int previousRight = -1000000;
    for (int i = 0; i < text.size(); ++i) {
        const QRect r = t->characterRect(i);
        QVERIFY2(r.width() > 0 && r.height() > 0, qPrintable(QString::number(i)));
        // QRect::right() is left + width - 1, so an exact neighbour starts at previousRight + 1;
        // starting up to two pixels earlier is let through. The order assumes left-to-right text,
        // which all rows are.
        QVERIFY2(r.left() >= previousRight - 1, qPrintable(QString::number(i)));
        previousRight = r.right();
        const QPoint local = box.mapFromGlobal(r.center());
        if (!box.rect().contains(local))
            continue; // scrolled out of view
        ++checked;
        // Checks that the two calls are inverses: the centre of character i's rectangle leads back
        // to i.
        QCOMPARE(t->offsetAtPoint(r.center()), i);
        // A click in the character's left quarter puts the caret before it.
        const QPoint leftQuarter = box.mapFromGlobal(QPoint(r.left() + r.width() / 4, r.center().y()));
        // A click goes to the nearer gap between characters, so the right half would give i + 1
        // and the centre could go either way.
        QCOMPARE(box.cursorPositionAt(leftQuarter), i);
    }
    // Without this, a text whose rectangles all missed the box would skip every check in the loop
    // and still pass.
    QVERIFY(checked > 0);
    // The position after the last character can hold the caret but has no character, so its
    // rectangle is null.
    QCOMPARE(t->characterRect(int(text.size())), QRect());
    QCOMPARE(t->offsetAtPoint(box.mapToGlobal(QPoint(-5, 5))), -1);
}

void TestLineEditAccessible::editsBehaveAsTyping_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("digitsOnly");
    QTest::addColumn<QString>("after");

    QTest::newRow("insert") << "8080"
                            << "insert" << 2 << 2 << "12" << false << "801280";
    // A start of -1 stands for the end of the text, as in the queries.
    QTest::newRow("insert at the end") << "80"
                                       << "insert" << -1 << -1 << "80" << false << "8080";
    // The end is exclusive: 0..8 covers "192.168." and leaves "4.1".
    QTest::newRow("delete") << "192.168.4.1"
                            << "delete" << 0 << 8 << "" << false << "4.1";
    QTest::newRow("replace") << "192.168.4.1"
                             << "replace" << 0 << 11 << "127.0.0.1" << false << "127.0.0.1";
    // Goes through setText() on the interface rather than the editable text calls, so start and
    // end are not used.
    QTest::newRow("set the value") << "192.168.4.1"
                                   << "value" << 0 << 0 << "127.0.0.1" << false << "127.0.0.1";
    // The insertion would give "8x080", which is no number, so the whole edit is dropped and the
    // text stays as it was.
    QTest::newRow("refused by the validator") << "8080"
                                              << "insert" << 1 << 1 << "x" << true << "8080";
    QTest::newRow("taken by the validator") << "8080"
                                            << "replace" << 0 << 4 << "80" << true << "80";
}

// Edits reach the box as typing does: textEdited and textChanged, the
// validator's say, and one undo step back.
void TestLineEditAccessible::editsBehaveAsTyping()
{
    QFETCH(QString, before);
    QFETCH(QString, op);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, given);
    QFETCH(bool, digitsOnly);
    QFETCH(QString, after);

    QLineEdit box;
    QIntValidator validator(0, 99999);
    if (digitsOnly)
        box.setValidator(&validator);
    // Set before the spies exist, so that filling the box is not counted as a change. It also
    // starts a fresh undo history, with this text as the state to go back to.
    box.setText(before);
    QSignalSpy edited(&box, &QLineEdit::textEdited);
    QSignalSpy changed(&box, &QLineEdit::textChanged);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&box);
    QAccessibleEditableTextInterface *e = a->editableTextInterface();

    if (op == u"insert")
        e->insertText(start, given);
    else if (op == u"delete")
        e->deleteText(start, end);
    else if (op == u"replace")
        e->replaceText(start, end, given);
    else
        a->setText(QAccessible::Value, given);

    QCOMPARE(box.text(), after);
    // A refused edit sends neither signal. An accepted one sends each exactly once, even a
    // replacement, which both removes and inserts.
    const int changes = after == before ? 0 : 1;
    QCOMPARE(edited.size(), changes);
    QCOMPARE(changed.size(), changes);
    if (changes) {
        QCOMPARE(edited.first().first().toString(), after);
        // A single undo must bring back the old text, so a replacement may not leave its removal
        // and its insertion as separate steps.
        box.undo();
        QCOMPARE(box.text(), before);
    }

    // Read-only stops the edits made through the interface but not the program's own setText(), so
    // the text can still be reset after the box is locked.
    box.setReadOnly(true);
    box.setText(before);
    e->replaceText(0, -1, QStringLiteral("99"));
    a->setText(QAccessible::Value, QStringLiteral("99"));
    QCOMPARE(box.text(), before);
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Must be decided before qExec(), which would try to read these arguments as its own. The
    // application object already exists, as the child creates a widget too.
    if (argc == 4 && qstrcmp(argv[1], "--word-query") == 0)
        return wordQuery(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // Declared after app and so destroyed before it, which matters because the test object owns a
    // widget.
    TestLineEditAccessible test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lineedit_accessible.moc"
