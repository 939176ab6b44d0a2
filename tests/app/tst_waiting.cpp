/*
 * Clicks, types and closes in a running application window while a local HTTP server withholds its
 * answer, and checks what the window does meanwhile. Each test builds its own server and window,
 * points the window at the server's port and waits until the first request has arrived; later
 * requests then stay in the window's queue. From there a test either releases the held reply and
 * compares the targets the server saw, or ends the wait by Escape, the menu or a close. The server
 * is declared before the window, so the window is destroyed first and never outlives the server it
 * talks to.
 */
#include "pages/log/LogModel.h"
#include "pages/log/LogPage.h"
#include "tests/support/HeldReplies.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"
#include "widgets/StatusLine.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QTest>
#include <QTreeView>

using namespace std::chrono_literals;

namespace {

// Counts the paints `watched` gets.
class PaintCounter : public QObject
{
public:
    // The counter is not a child of `watched`. Qt drops a destroyed event filter by itself, so a
    // counter on the stack may go before the widget does.
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the widget still paints; true would swallow it.
        return false;
    }
};

// In the order the server lists them. Tests compare the whole list, so a missing, extra or
// reordered request fails alike.
QStringList targets(const TestHttpServer &server)
{
    QStringList all;
    for (const auto &r : server.requests())
        all << QString::fromLatin1(r.target);
    return all;
}

} // namespace

// While a board keeps a request waiting, the window is the user's: it
// paints, takes every input at once, queues what is asked for in order,
// says what it waits for, and lets go at Escape or a close.
class WaitingTest : public QObject
{
    Q_OBJECT

private slots:
    void paintsAndTakesInputWhileABoardIsSilent()
    {
        TestHttpServer server;
        HeldReplies held(server, 1);
        RunningWindow w;
        w.pointAt(server.port());
        // A window that is not exposed gets no paint events, so the paint check below would mean
        // nothing without this wait.
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QTest::mouseClick(w.rowButton("gpioRow13", "write1"), Qt::LeftButton);
        // The click only starts the request. Once the server has counted it, what follows surely
        // happens during the wait.
        QTRY_COMPARE(server.requestCount(), 1);

        // Installed after the window is up, so its first paints are not counted. update() only
        // schedules a paint; the event loop that QTRY_VERIFY2 runs delivers it.
        PaintCounter counter(w.reply);
        w.reply->update();
        QTRY_VERIFY2(counter.paints > 0, "no paint while the board was silent");

        // Typing shows at once, a tab switches at once.
        RunningWindow::retype(w.host, QStringLiteral("127.0.0.9"));
        QCOMPARE(w.host->text(), QStringLiteral("127.0.0.9"));
        w.tabs->setCurrentIndex(1);
        QVERIFY(w.find<QWidget>(QStringLiteral("remotePage"))->isVisible());
        w.tabs->setCurrentIndex(0);
        // Put back before the next clicks, because the URL box is compared with the server's own
        // base URL further down.
        RunningWindow::retype(w.host, QStringLiteral("127.0.0.1"));

        // Clicks given meanwhile wait their turn, in order, and the URL box
        // still shows the request on the wire.
        QTest::mouseClick(w.rowButton("gpioRow4", "write0"), Qt::LeftButton);
        QTest::mouseClick(w.rowButton("gpioRow5", "read"), Qt::LeftButton);
        // waiting() leaves out the request on the wire: three clicks make one sent and two
        // waiting.
        QCOMPARE(w.window->requests()->waiting(), 2);
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(w.url->text(), QString::fromLatin1(server.baseUrl() + "/digital/13/1"));

        held.release();
        QVERIFY(w.settle());
        QCOMPARE(targets(server), (QStringList {"/digital/13/1", "/digital/4/0", "/digital/5"}));
        QCOMPARE(w.url->text(), QString::fromLatin1(server.baseUrl() + "/digital/5"));
        // The server's reply here is the target it was asked for, so this text tells which request
        // was shown last.
        QCOMPARE(w.reply->text(), QStringLiteral("/digital/5"));
    }

    // A keystroke's own GET leaves the URL box as the user is typing it; a
    // page's request writes it when it goes out.
    void theUrlBoxHoldsWhatIsTyped()
    {
        TestHttpServer server;
        HeldReplies held(server, 1);
        RunningWindow w;
        w.pointAt(server.port());
        QTest::mouseClick(w.rowButton("gpioRow13", "write1"), Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(), 1);
        const QString typed = QString::fromLatin1(server.baseUrl()) + "/digital/2";
        // Pasting a whole URL is enough to ask for it: no button is pressed, yet "/digital/2" is
        // the second target the server sees.
        RunningWindow::paste(w.url, typed);
        QCOMPARE(w.url->text(), typed);
        held.release();
        QVERIFY(w.settle());
        QCOMPARE(targets(server), (QStringList {"/digital/13/1", "/digital/2"}));
        QCOMPARE(w.url->text(), typed);
        QCOMPARE(w.reply->text(), QStringLiteral("/digital/2"));
    }

    void theStatusLineSaysWhatIsAwaitedAndWhyNothingCame()
    {
        TestHttpServer server;
        HeldReplies held(server, 1);
        RunningWindow w(RunningWindow::shortTimeouts());
        auto *status = w.find<StatusLine>(QStringLiteral("statusLine"));
        QVERIFY(status);
        QCOMPARE(status->text(), QString());
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("the last reply"));

        // A board that answers at once makes nothing flicker there.
        QStringList saidAsTheyWent;
        // Samples the text at the moment each request starts. A look after settle() would miss a
        // message that came and went.
        QObject::connect(w.window->requests(), &RequestQueue::started, status,
                         [&] { saidAsTheyWent << status->said(); });
        // Released before the clicks, so both reads are answered without a wait; hold() below
        // brings the waiting back for the next step.
        held.release();
        QTest::mouseClick(w.rowButton("gpioRow5", "read"), Qt::LeftButton);
        QTest::mouseClick(w.rowButton("gpioRow4", "read"), Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(saidAsTheyWent, (QStringList {QString(), QString()}));
        QCOMPARE(status->said(), QString());
        held.hold();

        QTest::mouseClick(w.rowButton("gpioRow13", "write1"), Qt::LeftButton);
        QTest::mouseClick(w.rowButton("gpioRow4", "write0"), Qt::LeftButton);
        // /digital/13/1 is on the wire and /digital/4/0 is behind it, hence one more in the queue.
        // Polled, since the text need not be there right after the click.
        QTRY_COMPARE(status->said(), QStringLiteral("ждёт ответа: /digital/13/1, в очереди ещё 1"));
        held.release();
        QVERIFY(w.settle());
        QCOMPARE(status->said(), QString());

        // Nothing listens on this port, so the request fails by refusal and not by silence.
        RunningWindow::retype(w.portBox, QString::number(TestHttpServer::closedPort()));
        QTest::mouseClick(w.rowButton("gpioRow4", "write0"), Qt::LeftButton);
        QVERIFY(w.settle());
        QVERIFY2(status->said().startsWith(QStringLiteral("соединение отклонено в ")), qPrintable(status->said()));
        // The reply box keeps what it held.
        QCOMPARE(w.reply->text(), QStringLiteral("/digital/4/0"));

        // A click on it opens the log at that row.
        QTest::mouseClick(status, Qt::LeftButton);
        QCOMPARE(w.tabs->currentIndex(), 3);
        auto *list = w.find<QTreeView>(QStringLiteral("logList"));
        QVERIFY(list);
        // The newest entry is at row 0, and the refused request was the last to end.
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->currentIndex().siblingAtColumn(LogModel::Outcome).data().toString(),
                 QStringLiteral("соединение отклонено"));

        // The next reply clears it.
        w.pointAt(server.port());
        QTest::mouseClick(w.rowButton("gpioRow4", "write0"), Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(status->said(), QString());
    }

    void escapeEndsTheRunningRequestAndDropsTheQueue()
    {
        TestHttpServer server;
        HeldReplies held(server, 1);
        RunningWindow w;
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("kept"));
        QTest::mouseClick(w.rowButton("gpioRow13", "write1"), Qt::LeftButton);
        QTest::mouseClick(w.rowButton("gpioRow4", "write0"), Qt::LeftButton);
        QTest::mouseClick(w.testButton, Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(), 1);
        const LogModel *log = w.find<LogPage>(QStringLiteral("logPage"))->model();
        // Running and queued requests have no row yet; they get one when they end. The three
        // clicks above therefore show up as exactly three new rows after Escape.
        const int before = log->rowCount();

        // Sent to the URL box, so Escape has to work while a text field has the keyboard.
        QTest::keyClick(w.url, Qt::Key_Escape);
        // Checked without polling: the queue must be empty by the time the key press returns.
        QVERIFY(w.window->requests()->isIdle());
        QCOMPARE(log->rowCount() - before, 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(log->index(row, LogModel::Outcome).data().toString(), QStringLiteral("отменено"));
        QCOMPARE(w.reply->text(), QStringLiteral("kept"));

        // The next action goes out at once.
        QTest::mouseClick(w.rowButton("gpioRow5", "read"), Qt::LeftButton);
        QVERIFY(w.settle());
        // /digital/4/0 and the test button's request are absent: what was dropped from the queue
        // never reached the server.
        QCOMPARE(targets(server), (QStringList {"/digital/13/1", "/digital/5"}));
        QCOMPARE(w.reply->text(), QStringLiteral("/digital/5"));
        // Released only now, so /digital/5 was answered while the reply to the cancelled request
        // was still held.
        held.release();
    }

    void theReplyBoxMenuStops()
    {
        TestHttpServer server;
        HeldReplies held(server, 1);
        RunningWindow w;
        w.pointAt(server.port());
        QTest::mouseClick(w.rowButton("gpioRow13", "write1"), Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(), 1);
        // A direct call runs the handler before invokeMethod returns. The lines below are reached
        // with the menu open only if the handler shows it without blocking in a loop of its own.
        QMetaObject::invokeMethod(
            w.reply, [&w] { emit w.reply->customContextMenuRequested(w.reply->rect().center()); },
            Qt::DirectConnection);
        QMenu *menu = nullptr;
        // The assignment is part of the polled expression, so each try looks for the popup afresh.
        // On failure the macro leaves the test, so `menu` is not null below.
        QTRY_VERIFY((menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())));
        QAction *stop = menu->findChild<QAction *>(QStringLiteral("stopRequests"));
        QVERIFY(stop && stop->isEnabled());
        QCOMPARE(stop->text(), QStringLiteral("Стоп"));
        stop->trigger();
        menu->close();
        QVERIFY(w.window->requests()->isIdle());
        held.release();
    }

    // Closing the window ends the exchange at once, long before the board's
    // silence would have (10 s without a byte), with requests queued too.
    void closingDuringAWaitEndsItAtOnce()
    {
        TestHttpServer server;
        server.setBehaviour(TestHttpServer::Behaviour::NeverAnswer);
        RunningWindow w; // the window's own time-outs
        w.pointAt(server.port());
        // One request goes out and 39 wait. If closing let them run, each would meet the same
        // silence in turn.
        for (int i = 0; i < 40; ++i)
            QTest::mouseClick(w.rowButton("gpioRow5", "read"), Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(), 1);
        QElapsedTimer clock;
        clock.start();
        w.window->close();
        // Destroying the window is part of the measured time, as a wait could hide there too.
        // w.window must not be used after this.
        w.owner.reset();
        const qint64 ms = clock.elapsed();
        // Half of the 10 s silence limit, so a close that sat out the time-out cannot pass.
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms) + " ms"));
        QCOMPARE(server.requestCount(), 1);
    }
};

QTEST_MAIN(WaitingTest)
#include "tst_waiting.moc"
