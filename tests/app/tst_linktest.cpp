/*
 * Clicks the window's test button against a local HTTP server and checks, by the server's request
 * count and the texts in the URL and reply boxes, whether the probe let a GET for the root
 * through. The namespace is entered before the server and the window are made, because a socket
 * belongs to the namespace it was opened in. settle() stands between an action and its checks,
 * since the exchange may still be running when a click returns.
 */
#include "tests/support/LoopbackOnly.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

const QByteArray kRoot(R"({"variables": { }, "id": "1", "name": "aRest", "connected": true})");

} // namespace

// Every case runs in a network namespace of its own with loopback only, so
// the hosts that must fail can be tried without anything leaving the machine.
class LinkTestTest : public QObject
{
    Q_OBJECT

private slots:
    void answeredProbeRequestsTheRoot()
    {
        ENTER_LOOPBACK_ONLY();
        TestHttpServer server;
        server.setReply(200, kRoot);
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());

        QTest::mouseClick(w.testButton, Qt::LeftButton);
        QVERIFY(w.settle());
        // The probe leaves no request at the server, so the count of 1 is the GET alone.
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.lastRequest().target, QByteArray("/"));
        QCOMPARE(w.url->text(), QString::fromLatin1(server.baseUrl()) + "/");
        QCOMPARE(w.reply->text(), QString::fromLatin1(kRoot));

        server.setReply(200, "again");
        QTest::mouseClick(w.testButton, Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(w.reply->text(), QStringLiteral("again"));
    }

    void unansweredProbeSendsNothing_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("echoIgnored");
        QTest::newRow("name that does not resolve") << "nosuchboard.invalid" << false;
        QTest::newRow("empty host") << "" << false;
        QTest::newRow("address with no route") << "192.0.2.1" << false;
        // The one row whose host has the server listening: a count of 0 here shows that the
        // missing echo, not a refused connection, held the GET back.
        QTest::newRow("host that ignores echoes") << "127.0.0.1" << true;
    }
    void unansweredProbeSendsNothing()
    {
        QFETCH(QString, host);
        QFETCH(bool, echoIgnored);
        ENTER_LOOPBACK_ONLY(.echoIgnored = echoIgnored);
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        RunningWindow::retype(w.host, host);
        w.url->setText(QStringLiteral("url before"));
        // Whatever the edits above set off must be over before the marker goes into the reply box,
        // or a late result could overwrite it.
        QVERIFY(w.settle());
        w.reply->setText(QStringLiteral("reply before"));

        QTest::mouseClick(w.testButton, Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(w.url->text(), QStringLiteral("url before"));
        QCOMPARE(w.reply->text(), QStringLiteral("reply before"));
    }

    // A host that serves HTTP but never answers echoes still takes the pages' requests.
    void pagesWorkWithoutAnAnsweredProbe()
    {
        ENTER_LOOPBACK_ONLY(.echoIgnored = true);
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        QTest::mouseClick(w.testButton, Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 0);
        w.window->sendPath("/digital/4");
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(w.reply->text(), QStringLiteral("ok"));
    }

    void enterInABoxDoesNotPressTest()
    {
        ENTER_LOOPBACK_ONLY();
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        // Qt reports the main Return key and the keypad's Enter as different keys, so one is tried
        // in each box. The host answers the probe, so a pressed test button would show up as a
        // request.
        QTest::keyClick(w.portBox, Qt::Key_Return);
        QTest::keyClick(w.host, Qt::Key_Enter);
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 0);
    }

    void rootUrlWithThePresetPort()
    {
        ENTER_LOOPBACK_ONLY();
        // No server is made: the URL box gets the root URL once the probe is answered, whatever
        // becomes of the GET. The port box is left alone, so 8080 is the window's own preset.
        RunningWindow w(RunningWindow::shortTimeouts());
        RunningWindow::retype(w.host, QStringLiteral("127.0.0.1"));
        QTest::mouseClick(w.testButton, Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(w.url->text(), QStringLiteral("http://127.0.0.1:8080/"));
    }
};

QTEST_MAIN(LinkTestTest)
#include "tst_linktest.moc"
