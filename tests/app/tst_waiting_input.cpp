/*
 * Sends input through the X server from separate xdotool and wmctrl processes, instead of events
 * made inside the test, and checks that a waiting window still takes it. The setup skips the whole
 * class without an X display or xdotool, and starts a window manager only if both openbox and
 * wmctrl are found. That one process serves all the tests until the cleanup ends it. The close
 * test runs once per data row and skips itself when the window manager is not running.
 */
#include "tests/support/HeldReplies.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// xdotool's arguments for a left click in the middle of `w`, on the screen.
QStringList clickOn(const QWidget *w)
{
    // xdotool moves to screen positions, so the window must already be shown where it will stay;
    // if it moved later, the click would miss.
    const QPoint at = w->mapToGlobal(w->rect().center());
    // xdotool runs commands chained in one argument list, so two of these lists can be joined with
    // + to make two clicks in one call.
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QStringLiteral("1")};
}

} // namespace

// Real input from the X server, and a real window manager's close, given
// while a request waits: the window takes all of it at once.
class WaitingInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs a real X display (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool");
        // The window manager, which turns Alt+F4 and wmctrl's close into
        // WM_DELETE_WINDOW, as a desktop's does.
        if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()
            && !QStandardPaths::findExecutable(QStringLiteral("wmctrl")).isEmpty()) {
            m_windowManager.start(QStringLiteral("openbox"), {});
            m_windowManager.waitForStarted();
            // A started process is not yet a working window manager. wmctrl -m fails until one has
            // announced itself, so it is run again until it returns 0.
            QTRY_COMPARE(QProcess::execute(QStringLiteral("wmctrl"), {QStringLiteral("-m")}), 0);
        }
    }

    void cleanupTestCase()
    {
        // Does nothing if openbox was never started.
        m_windowManager.kill();
        m_windowManager.waitForFinished();
    }

    void inputDuringAWaitIsTakenAtOnceAndGoesOutInOrder()
    {
        TestHttpServer server;
        HeldReplies held(server, 1);
        RunningWindow w;
        w.pointAt(server.port());
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QPushButton *write1 = w.rowButton("gpioRow13", "write1");
        QPushButton *write0 = w.rowButton("gpioRow4", "write0");
        QPushButton *read = w.rowButton("gpioRow5", "read");
        // clickOn() dereferences its widget, so a button that was not found has to stop the test
        // here.
        QVERIFY(write1 && write0 && read);

        // execute() blocks this thread until xdotool exits, and 0 only says the input was sent.
        // The window handles it when the next QTRY macro runs the event loop.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), clickOn(write1)), 0);
        QTRY_COMPARE(server.requestCount(), 1);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), clickOn(write0) + clickOn(read)), 0);
        QTRY_COMPARE(w.window->requests()->waiting(), 2);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   clickOn(w.host)
                                       + QStringList {QStringLiteral("key"), QStringLiteral("End"),
                                                      QStringLiteral("type"), QStringLiteral("9")}),
                 0);
        QTRY_COMPARE(w.host->text(), QStringLiteral("127.0.0.19"));
        QCOMPARE(server.requestCount(), 1);

        held.release();
        QTRY_COMPARE(server.requestCount(), 3);
        const auto requests = server.requests();
        QCOMPARE(requests[1].target, QByteArray("/digital/4/0"));
        QCOMPARE(requests[2].target, QByteArray("/digital/5"));
        // Polled, because the server counts a request before its reply has reached the window.
        QTRY_COMPARE(w.reply->text(), QStringLiteral("/digital/5"));
    }

    void closingThroughTheWindowManagerDuringAWait_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // wmctrl finds the window by its title; Alt+F4 names none and goes to the one with the
        // focus.
        QTest::newRow("wmctrl -c") << "wmctrl" << QStringList {QStringLiteral("-c"), QStringLiteral("Korvane")};
        QTest::newRow("Alt+F4") << "xdotool" << QStringList {QStringLiteral("key"), QStringLiteral("alt+F4")};
    }

    void closingThroughTheWindowManagerDuringAWait()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        if (m_windowManager.state() != QProcess::Running)
            QSKIP("needs openbox and wmctrl");
        TestHttpServer server;
        server.setBehaviour(TestHttpServer::Behaviour::NeverAnswer);
        RunningWindow w; // the window's own time-outs: 10 s without a byte
        w.pointAt(server.port());
        // Active, not just exposed: without the focus Alt+F4 would miss this window.
        QVERIFY(QTest::qWaitForWindowActive(w.window));
        for (int i = 0; i < 40; ++i)
            QTest::mouseClick(w.rowButton("gpioRow5", "read"), Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(), 1);

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(QProcess::execute(program, arguments), 0);
        // The program's exit code says only that the close was asked for; the window hides once
        // its event loop has handled the request.
        QTRY_VERIFY(!w.window->isVisible());
        w.owner.reset();
        const qint64 ms = clock.elapsed();
        qInfo("closed and gone %lld ms after the window manager was asked", ms);
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms) + " ms"));
        QCOMPARE(server.requestCount(), 1);
    }

private:
    // Stays in the NotRunning state unless initTestCase() starts it, which is how the close test
    // knows to skip.
    QProcess m_windowManager;
};

QTEST_MAIN(WaitingInputTest)
#include "tst_waiting_input.moc"
