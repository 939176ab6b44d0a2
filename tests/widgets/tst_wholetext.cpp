/*
 * Feeds the same texts to an edit box from addEditBox by three routes, setText, a paste and
 * insert, and checks that the box ends up holding the same text each time. A data function builds
 * the rows and the test of the same name runs once per row, with a fresh window and box. A spy on
 * textChanged counts the reports, so a text put in and then cut in a second step would show up as
 * one change too many. A last test makes sure that plain typing and undo still work.
 */
#include "widgets/Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

enum class Way { Set, Paste, Insert };

// Letters run a to z and start over, so letters(27) ends in "za". Each is one UTF-16 unit, which
// makes length the size of the string, and a shorter result is a prefix of a longer one:
// letters(40000) cut at 32,767 equals letters(32767).
QString letters(int length)
{
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'a' + i % 26);
    return text;
}

} // namespace

// Lets QTest carry a Way in its data table. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Way)

// A box keeps what precedes a NUL and never ends in half a character, however
// the text gets in; each change is reported once, with the text it holds.
class WholeTextTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsTextWhole_data()
    {
        QTest::addColumn<Way>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("held");

        const QString withNul = QStringLiteral("before") + QChar(0) + QStringLiteral("after");
        const QString smiley = QStringLiteral("\U0001F600");
        // 32,766 letters and a pair: the limit falls between its halves.
        const QString pairAtTheLimit = letters(32766) + smiley + QStringLiteral("zz");
        // 32,765 letters and the pair's two units make exactly 32,767, so the pair is kept and
        // just the "zz" goes.
        const QString pairInside = letters(32765) + smiley + QStringLiteral("zz");
        const std::pair<const char *, Way> ways[]
            = {{"set", Way::Set}, {"pasted", Way::Paste}, {"inserted", Way::Insert}};
        for (const auto &[name, way] : ways) {
            QTest::addRow("%s, plain", name) << way << QStringLiteral("abc") << QStringLiteral("abc");
            QTest::addRow("%s, NUL inside", name) << way << withNul << QStringLiteral("before");
            QTest::addRow("%s, NUL first", name) << way << QString(QChar(0)) + QStringLiteral("x") << QString();
            QTest::addRow("%s, 32,767", name) << way << letters(32767) << letters(32767);
            QTest::addRow("%s, 40,000", name) << way << letters(40000) << letters(32767);
            QTest::addRow("%s, a pair cut by the limit", name) << way << pairAtTheLimit << letters(32766);
            QTest::addRow("%s, a pair just inside the limit", name) << way << pairInside << letters(32765) + smiley;
            QTest::addRow("%s, a lone surrogate below the limit stays", name)
                << way << QStringLiteral("127.0.0.1") + QChar(0xD800) << QStringLiteral("127.0.0.1") + QChar(0xD800);
        }
    }

    void keepsTextWhole()
    {
        QFETCH(Way, way);
        QFETCH(QString, text);
        QFETCH(QString, held);

        QWidget window;
        // The preset differs from every expected text, the empty one included, so each row makes a
        // real change to report.
        QLineEdit *box = addEditBox(&window, {0, 0, 100, 20}, QStringLiteral("preset"));
        QSignalSpy changes(box, &QLineEdit::textChanged);
        window.show();
        switch (way) {
        case Way::Set: box->setText(text); break;
        case Way::Paste:
            QApplication::clipboard()->setText(text);
            box->setFocus();
            box->selectAll();
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::Insert:
            // With everything selected, insert replaces the preset instead of adding to it.
            box->selectAll();
            box->insert(text);
            break;
        }
        QCOMPARE(box->text(), held);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.first().first().toString(), held);
    }

    void typingStillWorksAsItComes()
    {
        QWidget window;
        QLineEdit *box = addEditBox(&window, {0, 0, 100, 20}, QStringLiteral("same"));
        QSignalSpy changes(box, &QLineEdit::textChanged);
        window.show();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, "ab");
        QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(box->text(), QStringLiteral("same")); // the typing undone in one step
        // One change for each of the two letters and one for the undo; the End key moves the
        // cursor and reports nothing.
        QCOMPARE(changes.count(), 3);
        // Qt's own rule: writing the same text again is no change.
        box->setText(QStringLiteral("same"));
        QCOMPARE(changes.count(), 3);
    }
};

QTEST_MAIN(WholeTextTest)
#include "tst_wholetext.moc"
