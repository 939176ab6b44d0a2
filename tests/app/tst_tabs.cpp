/*
 * Switches the tabs of a running window by click and arrow key, and checks which of the first two
 * pages shows, where the focus rests and that switching sends nothing to a local HTTP server.
 * Server and window are made anew for each test row and dropped after it, so nothing carries over
 * through the fields. Each step is followed by settle(), and the tests share checkOnlyPageShown()
 * for the result. The last test goes on to send a command, to show that text kept through a switch
 * is also the text used.
 */
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QGroupBox>
#include <QSignalSpy>
#include <QTabBar>
#include <QtTest>

using namespace std::chrono_literals;

// Lets a list of keys be a column of test data; it has to come before the class that uses it so.
Q_DECLARE_METATYPE(QList<Qt::Key>)

namespace { } // namespace

class TabsTest : public QObject
{
    Q_OBJECT

private slots:
    // The server comes first because its port is typed into the window. Waiting for the window to
    // be active matters too: until then QApplication::focusWidget() is null and the focus checks
    // have nothing to look at.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_form = std::make_unique<RunningWindow>();
        m_form->pointAt(m_server->port());
        m_commands = m_form->find<QGroupBox>("commandsPage");
        m_remote = m_form->find<QGroupBox>("remotePage");
        m_bar = m_form->tabs->tabBar();
        QVERIFY(m_commands && m_remote);
        QVERIFY(QTest::qWaitForWindowActive(m_form->window));
    }

    void cleanup()
    {
        // The window goes before the server it may still be connected to.
        m_form.reset();
        m_server.reset();
    }

    void opensOnTheCommandsPage()
    {
        QCOMPARE(m_form->tabs->currentIndex(), 0);
        QVERIFY(m_commands->isVisible());
        QVERIFY(!m_remote->isVisible());
    }

    void clickOnATabBringsItsPage_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("selected");
        QTest::newRow("Пульт") << QList<int> {1} << 1;
        QTest::newRow("Пульт, Команды") << QList<int> {1, 0} << 0;
        QTest::newRow("Пульт, Команды, Пульт") << QList<int> {1, 0, 1} << 1;
    }

    void clickOnATabBringsItsPage()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(int, selected);
        // Focus is put outside the strip, so that the check below can tell whether a click on a
        // tab took it away.
        m_form->host->setFocus();
        for (int tab : clicks) {
            QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->tabRect(tab).center());
            QVERIFY(m_form->settle());
        }
        checkOnlyPageShown(selected);
        QCOMPARE(QApplication::focusWidget(), m_form->host);
        QCOMPARE(m_server->requestCount(), 0);
    }

    void arrowKeysOnTheTabStripSwitchLikeAClick_data()
    {
        QTest::addColumn<QList<Qt::Key>>("keys");
        QTest::addColumn<int>("selected");
        QTest::newRow("right") << QList<Qt::Key> {Qt::Key_Right} << 1;
        QTest::newRow("right, left") << QList<Qt::Key> {Qt::Key_Right, Qt::Key_Left} << 0;
        // Reaching the last of n tabs takes n - 1 presses, so with up to twelve tabs at least one
        // press is left over, and it must neither wrap nor move the focus.
        QTest::newRow("left at the first tab") << QList<Qt::Key> {Qt::Key_Left} << 0;
        // -1: the last tab, however many there are.
        QTest::newRow("right at the last tab") << QList<Qt::Key>(12, Qt::Key_Right) << -1;
    }

    void arrowKeysOnTheTabStripSwitchLikeAClick()
    {
        QFETCH(QList<Qt::Key>, keys);
        QFETCH(int, selected);
        // Worked out here because the _data slot runs before init() has made a window to count the
        // tabs of.
        if (selected < 0)
            selected = m_form->tabs->count() - 1;
        m_bar->setFocus(Qt::TabFocusReason);
        for (Qt::Key key : keys) {
            // The key goes to whatever has the focus, so an arrow that left the strip would send
            // the rest elsewhere and fail the last check.
            QTest::keyClick(QApplication::focusWidget(), key);
            QVERIFY(m_form->settle());
        }
        checkOnlyPageShown(selected);
        QCOMPARE(QApplication::focusWidget(), m_bar);
    }

    void theSelectedTabDoesNothing_data()
    {
        QTest::addColumn<int>("tab");
        QTest::newRow("Команды") << 0;
        QTest::newRow("Пульт") << 1;
    }

    void theSelectedTabDoesNothing()
    {
        QFETCH(int, tab);
        // This click only brings the tab to the front; the second one is the one tested.
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->tabRect(tab).center());
        QVERIFY(m_form->settle());
        m_form->portBox->setFocus();
        const QString url = m_form->url->text();
        // Made after the first click, so that it counts only what the second one causes.
        QSignalSpy changes(m_form->tabs, &QTabWidget::currentChanged);

        QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->tabRect(tab).center());
        QVERIFY(m_form->settle());
        QCOMPARE(changes.count(), 0);
        checkOnlyPageShown(tab);
        QCOMPARE(m_server->requestCount(), 0);
        QCOMPARE(m_form->url->text(), url);
        QCOMPARE(QApplication::focusWidget(), m_form->portBox);
    }

    void typedTextSurvivesSwitchingAway()
    {
        QWidget *row = m_form->find<QWidget>("gpioRow12");
        auto *value = row->findChild<QLineEdit *>("analogValue");
        auto *spare = row->findChild<QLineEdit *>("spare");
        auto *code = m_form->find<QLineEdit>("irCode");
        RunningWindow::retype(value, QStringLiteral("77"));
        RunningWindow::retype(spare, QStringLiteral("note"));
        RunningWindow::retype(code, QStringLiteral("20DF10EF"));
        QVERIFY(m_form->settle());

        QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->tabRect(1).center());
        QVERIFY(m_form->settle());
        checkOnlyPageShown(1);
        QTest::mouseClick(m_bar, Qt::LeftButton, {}, m_bar->tabRect(0).center());
        QVERIFY(m_form->settle());
        checkOnlyPageShown(0);
        QCOMPARE(value->text(), QStringLiteral("77"));
        QCOMPARE(spare->text(), QStringLiteral("note"));
        QCOMPARE(code->text(), QStringLiteral("20DF10EF"));

        // The text must also still be in use: 77 in the box of row 12 has to go out as
        // /analog/12/77.
        QTest::mouseClick(row->findChild<QPushButton *>("analogWrite"), Qt::LeftButton);
        QVERIFY(m_form->settle());
        // The request is awaited before it is read, as lastRequest() needs one to have arrived.
        QVERIFY(m_server->waitForRequests(1, 5s));
        QCOMPARE(m_server->lastRequest().target, QByteArray("/analog/12/77"));
    }

private:
    // The selected tab's page is seen, in place; the other is not.
    void checkOnlyPageShown(int selected)
    {
        // For a tab other than 0 and 1 both pages must be hidden. A failed QCOMPARE leaves only
        // this method: the calling test is marked as failed but runs on.
        QCOMPARE(m_form->tabs->currentIndex(), selected);
        QCOMPARE(m_commands->isVisible(), selected == 0);
        QCOMPARE(m_remote->isVisible(), selected == 1);
    }

    // Declared before m_form, so it also outlives the window if cleanup() is not reached.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<RunningWindow> m_form;
    // This and the next two point into the window, which owns them; they hold from init() until
    // cleanup() drops m_form.
    QGroupBox *m_commands = nullptr;
    QGroupBox *m_remote = nullptr;
    QTabBar *m_bar = nullptr;
};

QTEST_MAIN(TabsTest)
#include "tst_tabs.moc"
