#include "tests/support/HeldReplies.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace std::chrono_literals;

namespace {

QPushButton *rowButton(const RunningWindow &w, const char *row, const char *button)
{
    QWidget *panel = w.find<QWidget>(QString::fromLatin1(row));
    return panel ? panel->findChild<QPushButton *>(QString::fromLatin1(button)) : nullptr;
}

// xdotool's arguments for a left click in the middle of `w`, on the screen.
QStringList clickOn(const QWidget *w)
{
    const QPoint at = w->mapToGlobal(w->rect().center());
    return {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
            QStringLiteral("1")};
}

} // namespace

// Real input from the X server, given while a request waits: the window
// takes none of it until the reply is shown, then all of it, in order.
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
    }

    void inputDuringAWaitGoesOutAfterItInOrder()
    {
        TestHttpServer server;
        HeldReplies held(server, 1);
        RunningWindow w;
        w.pointAt(server.port());
        QVERIFY(QTest::qWaitForWindowExposed(w.window));
        QPushButton *write1 = rowButton(w, "gpioRow13", "write1");
        QPushButton *write0 = rowButton(w, "gpioRow4", "write0");
        QPushButton *read = rowButton(w, "gpioRow5", "read");
        QVERIFY(write1 && write0 && read);

        QString urlDuringTheWait;
        bool downDuringTheWait = true;
        int xdotool = -1;
        QTimer::singleShot(0, w.window, [&] {
            QVERIFY(server.waitForRequests(1, 5s));
            xdotool = QProcess::execute(QStringLiteral("xdotool"), clickOn(write0) + clickOn(read));
            // The events reach the X server now; give the connection's reader
            // time to queue them. No event loop may run here.
            std::this_thread::sleep_for(300ms);
            QTimer::singleShot(100, w.window, [&] {
                urlDuringTheWait = w.url->text();
                downDuringTheWait = write0->isDown();
                held.release();
            });
        });
        QTest::mouseClick(write1, Qt::LeftButton);
        QCOMPARE(xdotool, 0);
        // The reply is shown, and nothing given meanwhile has been taken yet.
        QCOMPARE(w.reply->text(), QStringLiteral("/digital/13/1"));
        QCOMPARE(urlDuringTheWait, QString::fromLatin1(server.baseUrl() + "/digital/13/1"));
        QVERIFY(!downDuringTheWait);
        QCOMPARE(server.requestCount(), 1);

        QTRY_COMPARE(server.requestCount(), 3);
        const auto requests = server.requests();
        QCOMPARE(requests[1].target, QByteArray("/digital/4/0"));
        QCOMPARE(requests[2].target, QByteArray("/digital/5"));
        QTRY_COMPARE(w.reply->text(), QStringLiteral("/digital/5"));
    }
};

QTEST_MAIN(WaitingInputTest)
#include "tst_waiting_input.moc"
