#include "RunningMainForm.h"
#include "TestHttpServer.h"

#include <QTest>


using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

namespace {

const QByteArray kBody = "0123456789abcdef";

} // namespace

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
        m_form = std::make_unique<RunningMainForm>(RunningMainForm::shortTimeouts());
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
        RunningMainForm::retype(m_form->portBox, QString::number(port));

        QTest::mouseClick(m_read, Qt::LeftButton);

        QCOMPARE(m_form->url->text(), QStringLiteral("http://127.0.0.1:%1/digital/13").arg(port));
        QCOMPARE(m_form->reply->text(), shown);
        const auto requests = m_server->requests();
        QCOMPARE(requests.isEmpty(), refused);
        for (const auto &r : requests)
            QCOMPARE(r.target, QByteArray("/digital/13"));
    }

    // One byte a second: the total time-out ends it, and what came is shown.
    void aDrippingBodyShowsThePartThatCameInTime()
    {
        m_server->setBehaviour(Behaviour::Drip);
        QTest::mouseClick(m_read, Qt::LeftButton);
        const QString shown = m_form->reply->text();
        QVERIFY2(!shown.isEmpty() && shown.size() < kBody.size() && kBody.startsWith(shown.toLatin1()),
                 qPrintable(shown));
        QCOMPARE(m_server->requestCount(), 1);
    }

private:
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<RunningMainForm> m_form;
    QPushButton *m_read = nullptr;
};

QTEST_MAIN(RobustnessFaultsTest)
#include "tst_robustness_faults.moc"
