/*
 * Sends events into small elements and checks what comes out: a lambda linked to an output notes
 * each value in a list or counter, a do-method is called, and the notes are compared with what is
 * expected. Delivery is one switch shared by the tests, so a test turns it on itself when it
 * expects events, and cleanup turns it off again. The lambdas refer to locals of the test, so
 * nothing may fire once the test body has ended. The edit tests go further and drive the QLineEdit
 * inside the element with keys and the clipboard.
 */
#include "THIEdit.h"
#include "THIHub.h"
#include "THIIndexToChanel.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

class EventsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row, also after a failed check, so
    // the next one starts with delivery off. editChangeEventRules relies on that for its first
    // write.
    void cleanup() { Delivery::setOn(false); }

    void hubFiresOutputsInOrderDepthFirst()
    {
        Delivery::setOn(true);
        THIHub hub(3);
        THIHub inner(2);
        QStringList trace;
        // The inner hub is driven from within output 0, so both its outputs are noted before
        // hub.doEvent gets to output 1. That gives 0:v, 0.0, 0.1, then 1 and 2; a queue would put
        // 1 and 2 before 0.0.
        hub.onEvent[0].link([&](const Value &v) {
            trace << "0:" + v.toText();
            inner.doEvent(v);
        });
        hub.onEvent[1].link([&](const Value &) { trace << "1"; });
        hub.onEvent[2].link([&](const Value &) { trace << "2"; });
        inner.onEvent[0].link([&](const Value &) { trace << "0.0"; });
        inner.onEvent[1].link([&](const Value &) { trace << "0.1"; });

        hub.doEvent(Value("v"));
        QCOMPARE(trace, (QStringList{"0:v", "0.0", "0.1", "1", "2"}));
    }

    void nothingIsDeliveredWhileSwitchedOff()
    {
        THIHub hub(1);
        int fired = 0;
        hub.onEvent[0].link([&](const Value &) { ++fired; });
        // An event sent while the switch is off is dropped, not kept for later: two doEvent calls
        // leave the counter at 1.
        Delivery::setOn(false);
        hub.doEvent({});
        Delivery::setOn(true);
        hub.doEvent({});
        QCOMPARE(fired, 1);
    }

    void indexSwitchFiresOnlyInRange()
    {
        Delivery::setOn(true);
        THIIndexToChanel sw(3);
        QList<int> fired;
        for (int i = 0; i < 3; ++i)
            sw.onEvent[size_t(i)].link([&fired, i](const Value &v) {
                // The chosen output fires with an empty value; the index is used up by the choice
                // and not passed on.
                QVERIFY(v.isEmpty());
                fired << i;
            });
        // With three outputs 2 and 0 are in range, while -1 and 3 lie just outside it. The text
        // "1" fires nothing either, although the number 1 would.
        for (const Value &index : {Value(2), Value(-1), Value(3), Value(0), Value("1")})
            sw.doEvent(index);
        QCOMPARE(fired, (QList<int>{2, 0}));
    }

    void editChangeEventRules()
    {
        QWidget parent;
        THIEdit edit(&parent, {0, 0, 100, 20}, QStringLiteral("preset"));
        QStringList changes;
        edit.onChange.link([&](const Value &v) { changes << v.toText(); });

        edit.doText(Value("lost while off"));
        QVERIFY(changes.isEmpty());

        Delivery::setOn(true);
        // Writing the text the box already holds still counts as a change, so two equal writes
        // give two events.
        edit.doText(Value("same"));
        edit.doText(Value("same"));
        QCOMPARE(changes, (QStringList{"same", "same"}));

        changes.clear();
        edit.widget()->setFocus();
        // End puts the cursor behind "same", so the typed letters are appended, and each key gives
        // a change of its own with the whole text so far.
        QTest::keyClick(edit.widget(), Qt::Key_End);
        QTest::keyClicks(edit.widget(), "ab");
        QCOMPARE(changes, (QStringList{"samea", "sameab"}));

        changes.clear();
        // A text ends at its first NUL, and the change carries only what the box kept. The insert
        // further down takes the same cut by way of the widget itself, and it too must give one
        // change, not a second one for the correction.
        edit.doText(Value(QStringLiteral("before") + QChar(0) + QStringLiteral("after")));
        QCOMPARE(edit.widget()->text(), QStringLiteral("before"));
        QCOMPARE(changes, QStringList{"before"});

        changes.clear();
        edit.widget()->selectAll();
        edit.widget()->insert(QStringLiteral("pasted") + QChar(0) + QStringLiteral("tail"));
        QCOMPARE(edit.widget()->text(), QStringLiteral("pasted"));
        QCOMPARE(changes, QStringList{"pasted"});
    }

    // A box holds 32,767 characters, as any line edit: a longer text, written
    // or pasted, is cut there, and the change carries the cut text.
    void editCutsTextsAtItsLimit_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("held");
        QTest::newRow("written, 32,767") << false << 32767 << 32767;
        QTest::newRow("written, 32,768") << false << 32768 << 32767;
        QTest::newRow("written, 100,000") << false << 100000 << 32767;
        QTest::newRow("pasted, 32,767") << true << 32767 << 32767;
        QTest::newRow("pasted, 40,000") << true << 40000 << 32767;
    }
    void editCutsTextsAtItsLimit()
    {
        QFETCH(bool, pasted);
        QFETCH(int, length);
        QFETCH(int, held);
        QWidget parent;
        THIEdit edit(&parent, {0, 0, 100, 20}, {});
        QStringList changes;
        edit.onChange.link([&](const Value &v) { changes << v.toText(); });
        Delivery::setOn(true);
        QString text;
        // The letters run a to z over and over, so a text cut or shifted at the wrong place
        // differs from text.left(held).
        for (int i = 0; i < length; ++i)
            text += QChar(u'a' + i % 26);
        if (pasted) {
            QApplication::clipboard()->setText(text);
            edit.widget()->setFocus();
            QTest::keyClick(edit.widget(), Qt::Key_V, Qt::ControlModifier);
        } else {
            edit.doText(Value(text));
        }
        QCOMPARE(edit.text().toText(), text.left(held));
        QCOMPARE(changes, QStringList{text.left(held)});
    }
};

QTEST_MAIN(EventsTest)
#include "tst_events.moc"
