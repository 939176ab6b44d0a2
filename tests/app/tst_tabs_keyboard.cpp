/*
 * Presses keys in a running window and compares where the focus lands with the place expected.
 * Focus is compared as text: nameOf() turns a widget into a name such as "gpioRow13/write1" and
 * widgetNamed() turns such a name back, so rows of test data can be plain strings. Most keys go to
 * the widget that has the focus at that moment, as from a real keyboard, so one wrong step shows
 * in all that follow. The tests cover Tab in both directions, the arrow and page keys, Ctrl+Tab,
 * and the views that keep their arrows.
 */
#include "tests/support/RunningWindow.h"

#include <QGroupBox>
#include <QTabBar>
#include <QtTest>

namespace {

// Pins top to bottom on screen; a row's controls left to right.
const QStringList kPinsOnScreen = {"0", "2", "4", "5", "12", "13", "14", "15", "16"};
// The order is the expected Tab order within a row, with the analog button ahead of its box. It
// has to follow the screen when controls are moved.
const QStringList kGpioControls
    = {"modeIn", "modeOut", "write0", "write1", "analogWrite", "analogValue", "read", "spare"};

// A control's name for the messages: "gpioRow13/write1", "hostBox", "tabBar".
QString nameOf(const QWidget *w)
{
    // No widget has the focus when the window is not active; the name then shows that in the
    // failure message.
    if (!w)
        return QStringLiteral("(none)");
    // Known by its type, so its object name does not matter.
    if (qobject_cast<const QTabBar *>(w))
        return QStringLiteral("tabBar");
    // Climbs to the nearest row and puts its name in front, since write1 alone would fit each GPIO
    // row. Controls outside the rows keep their own name.
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        if (p->objectName().startsWith(u"gpioRow") || p->objectName() == u"irRow")
            return p->objectName() + u'/' + w->objectName();
    }
    return w->objectName();
}

QString focused()
{
    return nameOf(QApplication::focusWidget());
}

} // namespace

class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_form = std::make_unique<RunningWindow>();
        // Keys and focus need an active window, so the test fails here rather than at its first
        // comparison.
        QVERIFY(QTest::qWaitForWindowActive(m_form->window));
    }

    void cleanup() { m_form.reset(); }

    void tabFollowsTheScreenAndWraps()
    {
        // 81 names in all: 6 above the page, 9 pins with 8 controls each, and 3 to close. hostBox
        // stands at both ends, so the last step proves the wrap.
        QStringList expected = {"hostBox", "portBox", "testButton", "urlBox", "replyBox", "tabBar"};
        for (const QString &pin : kPinsOnScreen) {
            for (const QString &c : kGpioControls)
                expected << QStringLiteral("gpioRow") + pin + u'/' + c;
        }
        expected << "irRow/irSend"
                 << "irRow/irCode"
                 << "hostBox";

        m_form->host->setFocus(Qt::TabFocusReason);
        QStringList forward = {focused()};
        // Starts at 1 because the first name is the starting point, reached without a key: 81
        // names take 80 presses.
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << focused();
        }
        QCOMPARE(forward, expected);

        QStringList backward = {focused()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
            backward << focused();
        }
        // The way back starts at hostBox, where the way forward ended. With hostBox at both ends,
        // the reversed list starts and ends there as well.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(backward, expected);
    }

    void tabVisitsOnlyThePageOnTop_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("shown");
        // One page that must not be entered. It gives a clear message; the comparison of the two
        // sets covers the remaining pages.
        QTest::addColumn<QString>("hidden");
        QTest::newRow("Команды") << 0 << "commandsPage"
                                 << "remotePage";
        QTest::newRow("Пульт") << 1 << "remotePage"
                               << "commandsPage";
        QTest::newRow("Плата") << 2 << "boardPage"
                               << "commandsPage";
        QTest::newRow("Журнал") << 3 << "logPage"
                                << "boardPage";
        QTest::newRow("График") << 4 << "graphPage"
                                << "logPage";
        QTest::newRow("Сеть") << 5 << "networkPage"
                              << "graphPage";
    }

    void tabVisitsOnlyThePageOnTop()
    {
        QFETCH(int, tab);
        QFETCH(QString, shown);
        QFETCH(QString, hidden);
        QTabBar *bar = m_form->tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        auto *shownPage = m_form->find<QGroupBox>(shown);
        auto *hiddenPage = m_form->find<QGroupBox>(hidden);
        QVERIFY(shownPage->isVisible());

        // Every control a user can reach: visible, enabled, taking Tab itself.
        QSet<QWidget *> reachable;
        // Gathered after the page is turned, because isVisible() is false for controls on a page
        // that is not on top.
        for (QWidget *w : m_form->window->findChildren<QWidget *>()) {
            // A widget with a focus proxy passes the focus on and never holds it, so it would be
            // missing from the visited set.
            if (w->isVisible() && w->isEnabled() && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus))
                reachable << w;
        }

        m_form->host->setFocus(Qt::TabFocusReason);
        QSet<QWidget *> visited;
        // A round ends on coming back to the host box, which is added last and so is in both sets.
        // The second check catches a circle that leaves the host box out; the limit only keeps the
        // loop finite.
        for (int i = 0; i < 1000; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            QVERIFY2(!hiddenPage->isAncestorOf(w), qPrintable(nameOf(w)));
            QVERIFY2(!visited.contains(w), qPrintable(nameOf(w) + " twice in one round"));
            visited << w;
            if (w == m_form->host)
                break;
        }
        // Equal sets mean that no reachable control was passed over and none outside the set was
        // entered.
        QCOMPARE(visited, reachable);
        // Two sets that both lack the page's controls would be equal too, so at least one control
        // of the page must have been visited.
        QVERIFY(std::any_of(visited.cbegin(), visited.cend(), [&](QWidget *w) { return shownPage->isAncestorOf(w); }));
    }

    void spareKeysMoveTheFocus_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("to");

        // On a button all six keys are spare: Down, Right and Page Down act as Tab, the other
        // three as Shift+Tab.
        const QString b = QStringLiteral("gpioRow13/write0");
        QTest::newRow("button down") << b << Qt::Key_Down << "gpioRow13/write1";
        QTest::newRow("button right") << b << Qt::Key_Right << "gpioRow13/write1";
        QTest::newRow("button page down") << b << Qt::Key_PageDown << "gpioRow13/write1";
        QTest::newRow("button up") << b << Qt::Key_Up << "gpioRow13/modeOut";
        QTest::newRow("button left") << b << Qt::Key_Left << "gpioRow13/modeOut";
        QTest::newRow("button page up") << b << Qt::Key_PageUp << "gpioRow13/modeOut";

        // A text box gives up only the vertical keys; Left and Right belong to its cursor, so the
        // expected place is the box itself.
        const QString e = QStringLiteral("gpioRow13/analogValue");
        QTest::newRow("edit down") << e << Qt::Key_Down << "gpioRow13/read";
        QTest::newRow("edit page down") << e << Qt::Key_PageDown << "gpioRow13/read";
        QTest::newRow("edit up") << e << Qt::Key_Up << "gpioRow13/analogWrite";
        QTest::newRow("edit page up") << e << Qt::Key_PageUp << "gpioRow13/analogWrite";
        QTest::newRow("edit keeps left") << e << Qt::Key_Left << e;
        QTest::newRow("edit keeps right") << e << Qt::Key_Right << e;

        // The strip uses Left and Right to change tabs, so here only the vertical keys step out of
        // it, to its neighbours in Tab order.
        QTest::newRow("tab strip down") << "tabBar" << Qt::Key_Down << "gpioRow0/modeIn";
        QTest::newRow("tab strip up") << "tabBar" << Qt::Key_Up << "replyBox";
        QTest::newRow("tab strip page down") << "tabBar" << Qt::Key_PageDown << "gpioRow0/modeIn";

        // These steps wrap at the same two ends as Tab does.
        QTest::newRow("wraps forward") << "irRow/irCode" << Qt::Key_Down << "hostBox";
        QTest::newRow("wraps backward") << "hostBox" << Qt::Key_Up << "irRow/irCode";
        QTest::newRow("row to row") << "gpioRow12/spare" << Qt::Key_Down << "gpioRow13/modeIn";
        QTest::newRow("Тест down") << "testButton" << Qt::Key_Down << "urlBox";
    }

    void spareKeysMoveTheFocus()
    {
        QFETCH(QString, from);
        QFETCH(Qt::Key, key);
        QFETCH(QString, to);
        QWidget *start = widgetNamed(from);
        QVERIFY2(start, qPrintable(from));
        start->setFocus(Qt::TabFocusReason);
        // Makes sure the start really took the focus; otherwise a control that refuses it could
        // pass for a key that moved it.
        QCOMPARE(focused(), from);
        QTest::keyClick(start, key);
        QCOMPARE(focused(), to);
        // The key must have moved the focus without turning the page, which matters most for the
        // rows that start on the strip.
        QCOMPARE(m_form->tabs->currentIndex(), 0);
    }

    void lineEditKeepsLeftAndRightForTheCursor()
    {
        auto *box = m_form->find<QWidget>("gpioRow4")->findChild<QLineEdit *>("analogValue");
        RunningWindow::retype(box, QStringLiteral("123"));
        // The cursor stands after the three typed characters, so two Lefts take it from 3 to 1 and
        // one Right to 2.
        QCOMPARE(box->cursorPosition(), 3);
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClick(box, Qt::Key_Left);
        QCOMPARE(box->cursorPosition(), 1);
        QTest::keyClick(box, Qt::Key_Right);
        QCOMPARE(box->cursorPosition(), 2);
        QCOMPARE(QApplication::focusWidget(), box);

        // Even at the ends of the text the box keeps them.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->cursorPosition(), 3);
    }

    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from any control of the
    // window, wrapping at the ends, and send nothing.
    void ctrlTabTurnsThePagesFromAnyControl_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("a GPIO button") << "gpioRow13/write1";
        QTest::newRow("the IR code box") << "irRow/irCode";
        QTest::newRow("the host box") << "hostBox";
        QTest::newRow("the tab strip") << "tabBar";
    }
    void ctrlTabTurnsThePagesFromAnyControl()
    {
        QFETCH(QString, from);
        QWidget *start = nullptr;
        // Takes the three forms nameOf() gives: the strip, a control in a row split at the slash,
        // and a plain object name.
        if (from == u"tabBar") {
            start = m_form->tabs->tabBar();
        } else if (from.contains(u'/')) {
            const QStringList parts = from.split(u'/');
            start = m_form->find<QWidget>(parts[0])->findChild<QWidget *>(parts[1]);
        } else {
            start = m_form->find<QWidget>(from);
        }
        QVERIFY(start);
        start->setFocus(Qt::TabFocusReason);
        QCOMPARE(focused(), from);
        // Round the strip and back: 1, 2, ..., 0, then the other way to 0 again.
        const int count = m_form->tabs->count();
        // With six tabs the list expected is 1, 2, 3, 4, 5, 0 and then 5, 4, 3, 2, 1, 0: i % count
        // folds the last step forward to 0, and the first step back wraps to the last page.
        QList<int> pages, expected;
        for (int i = 1; i <= count; ++i) {
            // Sent to the widget focused now and not to start, because turning the page moves the
            // focus.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
            pages << m_form->tabs->currentIndex();
            expected << i % count;
        }
        for (int i = count - 1; i >= 0; --i) {
            // Qt reports Shift+Tab from a keyboard as Key_Backtab with Shift still set, so that is
            // the key sent.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
            pages << m_form->tabs->currentIndex();
            expected << i;
        }
        QCOMPARE(pages, expected);
        QVERIFY(m_form->find<QWidget>("commandsPage")->isVisible());
        QVERIFY(!m_form->find<QWidget>("remotePage")->isVisible());
    }

    // The page turned to by keyboard takes the focus: its first control the
    // first time, then the one that had it when the page was left.
    void ctrlTabPutsTheFocusInThePage()
    {
        // Turns one page: forward with Ctrl alone, back when Shift is among the modifiers, where
        // the key has to be Backtab.
        const auto turn = [](Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(QApplication::focusWidget(), modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab,
                            modifiers);
        };
        m_form->host->setFocus(Qt::TabFocusReason);
        turn(Qt::ControlModifier);
        // Any control of the page will do here; the exact first control is checked on the next
        // page.
        QVERIFY2(m_form->find<QWidget>("remotePage")->isAncestorOf(QApplication::focusWidget()), qPrintable(focused()));
        turn(Qt::ControlModifier);
        QCOMPARE(focused(), QStringLiteral("refreshRecord"));
        // Moves off the page's first control, so that coming back can tell a remembered focus from
        // a fresh start.
        m_form->find<QWidget>("functionName")->setFocus(Qt::TabFocusReason);
        turn(Qt::ControlModifier);
        QCOMPARE(focused(), QStringLiteral("logList"));
        turn(Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(focused(), QStringLiteral("functionName"));
        // Two turns back, from page 2 past the remote to page 0, where the focus must be inside
        // the page and not in the host box it started from.
        turn(Qt::ControlModifier | Qt::ShiftModifier);
        turn(Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(m_form->find<QWidget>("commandsPage")->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(focused()));
    }

    // On the pages of lists and views, a view keeps the arrows it declines at
    // its edges, instead of the window turning them into focus steps.
    void aViewKeepsItsArrowsAtItsEdges_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("view");
        QTest::newRow("the variables") << 2 << "variableTable";
        QTest::newRow("the log") << 3 << "logList";
        QTest::newRow("the log's reply") << 3 << "logReply";
    }
    void aViewKeepsItsArrowsAtItsEdges()
    {
        QFETCH(int, tab);
        QFETCH(QString, view);
        // The page is set directly, since only the keys pressed inside the view are under test.
        m_form->tabs->setCurrentIndex(tab);
        QWidget *w = m_form->find<QWidget>(view);
        QVERIFY(w && w->isVisible());
        w->setFocus(Qt::TabFocusReason);
        for (Qt::Key key :
             {Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Left, Qt::Key_PageUp}) {
            // Checked after each key, so the first one that lets the focus go is the one that
            // fails.
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(focused(), view);
        }
    }

private:
    // Undoes nameOf(): the part before the slash is the row, the part after it a control within. A
    // name without a slash is the widget itself. Gives null when either is not found, which the
    // caller checks.
    QWidget *widgetNamed(const QString &name) const
    {
        if (name == u"tabBar")
            return m_form->tabs->tabBar();
        const QStringList parts = name.split(u'/');
        QWidget *w = m_form->find<QWidget>(parts[0]);
        return parts.size() > 1 && w ? w->findChild<QWidget *>(parts[1]) : w;
    }

    // New for each test row, so each starts on the first page and with no focus remembered from a
    // page visited earlier.
    std::unique_ptr<RunningWindow> m_form;
};

QTEST_MAIN(KeyboardTest)
#include "tst_tabs_keyboard.moc"
