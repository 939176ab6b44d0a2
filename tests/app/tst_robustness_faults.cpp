#include "tests/support/LoopbackOnly.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/SilentResolver.h"
#include "tests/support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

namespace {

const QByteArray kBody = "0123456789abcdef";

using Handler = std::function<void(int fd, const TestHttpServer::Request &)>;

} // namespace

Q_DECLARE_METATYPE(Handler)

// A board that fails in the middle of an exchange, met through the window:
// a click on a GPIO row's read button must come back, leave the reply box as
// the fault allows, and leave the window ready for the next click.
class RobustnessFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_server->setReply(200, kBody);
        m_form = std::make_unique<RunningWindow>(RunningWindow::shortTimeouts());
        m_form->pointAt(m_server->port());
        m_form->reply->setText(QStringLiteral("kept"));
        m_read = m_form->find<QWidget>(QStringLiteral("gpioRow13"))->findChild<QPushButton *>(QStringLiteral("read"));
        QVERIFY(m_read);
    }

    void cleanup()
    {
        // The window must still work: the next click is answered as usual.
        if (!QTest::currentTestFailed()) {
            m_form->pointAt(m_server->port());
            m_server->setBehaviour(Behaviour::Reply);
            m_server->setReply(200, "next");
            QTest::mouseClick(m_read, Qt::LeftButton);
            QVERIFY(m_form->settle());
            QCOMPARE(m_form->reply->text(), QStringLiteral("next"));
        }
        m_form.reset();
        m_server.reset();
    }

    void aFaultyBoardLeavesTheReplyBoxAsItMay_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("connection refused") << Behaviour::Reply << true << "kept";
        QTest::newRow("accepted, never answered") << Behaviour::NeverAnswer << false << "kept";
        QTest::newRow("headers, then silence") << Behaviour::HeadersThenSilence << false << "";
        QTest::newRow("body cut short") << Behaviour::ShortBody << false << QString::fromLatin1(kBody);
        QTest::newRow("reset in mid-body") << Behaviour::ResetMidBody << false << QString::fromLatin1(kBody.left(8));
        QTest::newRow("redirect loop") << Behaviour::RedirectLoop << false << "kept";
        QTest::newRow("1 MiB header line") << Behaviour::HugeHeader << false << "kept";
    }
    void aFaultyBoardLeavesTheReplyBoxAsItMay()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        m_server->setBehaviour(behaviour);
        const quint16 port = refused ? TestHttpServer::closedPort() : m_server->port();
        RunningWindow::retype(m_form->portBox, QString::number(port));

        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());

        QCOMPARE(m_form->url->text(), QStringLiteral("http://127.0.0.1:%1/digital/13").arg(port));
        QCOMPARE(m_form->reply->text(), shown);
        const auto requests = m_server->requests();
        QCOMPARE(requests.isEmpty(), refused);
        for (const auto &r : requests)
            QCOMPARE(r.target, QByteArray("/digital/13"));
    }

    // Each of these ends before the final response's head is whole: the
    // reply box keeps the reply it showed.
    void aHeadThatNeverEndsKeepsTheReply_data()
    {
        QTest::addColumn<Handler>("handler");
        // (The status line alone, then close, is a whole reply to libcurl,
        // and shown: an empty one.)
        QTest::newRow("part of the head, then close") << Handler([](int fd, const TestHttpServer::Request &) {
            TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n");
        });
        QTest::newRow("100 Continue storm") << Handler([](int fd, const TestHttpServer::Request &) {
            TestHttpServer::repeatUntilClosed(fd, "HTTP/1.1 100 Continue\r\n\r\n");
        });
        QTest::newRow("100,000 header lines") << Handler([](int fd, const TestHttpServer::Request &) {
            QByteArray head = "HTTP/1.1 200 OK\r\n";
            for (int i = 0; i < 100000; ++i)
                head += "X-Line-" + QByteArray::number(i) + ": x\r\n";
            TestHttpServer::writeAll(fd, head);
            TestHttpServer::readUntilClosed(fd);
        });
        QTest::newRow("head dribbled until the time-out") << Handler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\n"))
                TestHttpServer::repeatUntilClosed(fd, "X", 100ms);
        });
        QTest::newRow("redirect to a server that never answers") << Handler([](int fd,
                                                                               const TestHttpServer::Request &req) {
            if (req.target != "/silent")
                TestHttpServer::writeAll(fd, "HTTP/1.1 302 Found\r\nLocation: /silent\r\nContent-Length: 0\r\n\r\n");
            TestHttpServer::readUntilClosed(fd);
        });
    }
    void aHeadThatNeverEndsKeepsTheReply()
    {
        QFETCH(Handler, handler);
        m_server->setHandler(handler);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        const qint64 ms = clock.elapsed();
        m_server->setHandler({});
        QCOMPARE(m_form->reply->text(), QStringLiteral("kept"));
        QCOMPARE(m_server->requests().first().target, QByteArray("/digital/13"));
        QVERIFY2(ms < 6000, qPrintable(QString::number(ms))); // the 3 s total, and some
    }

    // A board that never stops sending: its first 16 MiB are the reply, and
    // the window goes on.
    void anEndlessReplyIsCutAndShown()
    {
        m_server->setHandler([](int fd, const TestHttpServer::Request &) {
            if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
                TestHttpServer::repeatUntilClosed(fd, QByteArray(qsizetype(64) * 1024, 's'));
        });
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        m_server->setHandler({});
        QVERIFY(m_form->reply->text().startsWith(QString(1000, u's')));
        QCOMPARE(m_server->requestCount(), 1);
    }

    // A name server that never answers holds the window no longer than the
    // connect limit, and the reply box keeps its reply.
    void aLookupThatNeverEndsGivesUpAtTheConnectLimit()
    {
        ENTER_LOOPBACK_ONLY();
        ENTER_SILENT_RESOLVER();
        // The window's exchanges run in a thread it starts: it is made here,
        // inside, with the board it is to go on with.
        init();
        RunningWindow::retype(m_form->host, QString::fromLatin1(kNameOnlyDnsKnows));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        const qint64 ms = clock.elapsed();
        QCOMPARE(m_form->url->text(),
                 QStringLiteral("http://%1:%2/digital/13").arg(kNameOnlyDnsKnows).arg(m_server->port()));
        QCOMPARE(m_form->reply->text(), QStringLiteral("kept"));
        QVERIFY2(ms >= 900 && ms < 3000, qPrintable(QString::number(ms)));
    } // cleanup() checks the window goes on

    // Closed while a name that never resolves holds a request and 40 clicks
    // wait behind it: the window lets go at once, not at the connect limit.
    void closingDuringALookupThatNeverEnds()
    {
        ENTER_LOOPBACK_ONLY();
        ENTER_SILENT_RESOLVER();
        init();
        // Its worker starts at its first request: in here, where the board is.
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        RunningWindow w; // the window's own limits: 5 s to connect
        RunningWindow::retype(w.host, QString::fromLatin1(kNameOnlyDnsKnows));
        QPushButton *read
            = w.find<QWidget>(QStringLiteral("gpioRow13"))->findChild<QPushButton *>(QStringLiteral("read"));
        for (int i = 0; i < 40; ++i)
            QTest::mouseClick(read, Qt::LeftButton);
        QTRY_VERIFY(w.window->requests()->running());
        QCOMPARE(w.window->requests()->waiting(), 39);
        QElapsedTimer clock;
        clock.start();
        w.window->close();
        w.owner.reset();
        const qint64 ms = clock.elapsed();
        QVERIFY2(ms < 3000, qPrintable(QString::number(ms) + " ms"));
    } // cleanup() checks the other window goes on

    // One byte a second: the total time-out ends it, and what came is shown.
    void aDrippingBodyShowsThePartThatCameInTime()
    {
        m_server->setBehaviour(Behaviour::Drip);
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        const QString shown = m_form->reply->text();
        QVERIFY2(!shown.isEmpty() && shown.size() < kBody.size() && kBody.startsWith(shown.toLatin1()),
                 qPrintable(shown));
        QCOMPARE(m_server->requestCount(), 1);
    }

private:
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<RunningWindow> m_form;
    QPushButton *m_read = nullptr;
};

QTEST_MAIN(RobustnessFaultsTest)
#include "tst_robustness_faults.moc"
