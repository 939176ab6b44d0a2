#include "tests/support/HeldReplies.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// Counts the paints `watched` gets.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *watched) { watched->installEventFilter(this); }
    std::atomic<int> paints{0};

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// While a board keeps the window waiting, the window goes on painting, and
// closing it ends the wait.
class WaitingTest : public QObject
{
    Q_OBJECT

private slots:
    void repaintsWhileABoardIsSilent()
    {
        TestHttpServer server;
        HeldReplies held(server);
        RunningWindow w;
        w.pointAt(server.port());
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        PaintCounter counter(w.reply);
        int paintsDuringTheWait = -1;
        int requestsDuringTheWait = -1;
        QTimer::singleShot(0, w.window, [&] {
            QVERIFY(server.waitForRequests(1, 5s));
            const int before = counter.paints;
            w.reply->update();
            // Let the loop the window waits in take the paint.
            QTimer::singleShot(200, w.window, [&, before] {
                paintsDuringTheWait = counter.paints - before;
                requestsDuringTheWait = server.requestCount();
                held.release();
            });
        });
        w.window->sendPath(QStringLiteral("/digital/5"));
        QCOMPARE(requestsDuringTheWait, 1);
        QVERIFY2(paintsDuringTheWait > 0, "no paint while the board was silent");
        QCOMPARE(w.reply->text(), QStringLiteral("/digital/5"));
    }

    // Closing the window ends the exchange at once, long before the board's
    // silence would have (10 s without a byte).
    void closingDuringAWaitEndsItAtOnce()
    {
        TestHttpServer server;
        server.setBehaviour(TestHttpServer::Behaviour::NeverAnswer);
        RunningWindow w; // the window's own time-outs
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("kept"));
        QTimer::singleShot(0, w.window, [&] {
            QVERIFY(server.waitForRequests(1, 5s));
            w.window->close();
        });
        QElapsedTimer clock;
        clock.start();
        w.window->sendPath(QStringLiteral("/digital/5"));
        w.owner.reset();
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms < 5000, qPrintable(QString::number(ms) + " ms"));
    }
};

QTEST_MAIN(WaitingTest)
#include "tst_waiting.moc"
