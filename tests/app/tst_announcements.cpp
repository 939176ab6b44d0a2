/*
 * Sends one request per data row from a real window, most of them to a local test server, and
 * checks the single notification the accessibility bridge gets for it. initTestCase installs
 * recordEvent for the whole run; it adds the name of each shown notification to the global list
 * announced, which the test clears just before it acts and compares once the window settles.
 */
#ifndef _WIN32
#include "link/IcmpSocket.h"
#endif
#include "tests/support/AccessibleBridge.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QAccessible>
#include <QLocale>
#include <QtTest>

namespace {

// The notifications that reached the bridge, by the name they carried.
QStringList announced;

void recordEvent(QAccessibleEvent *event)
{
    // An event may come without an interface, hence the null check. The name is read at once, as
    // the notification may be gone by the time the test compares.
    QAccessibleInterface *a = event->accessibleInterface();
    if (event->type() == QAccessible::ObjectShow && a && a->role() == QAccessible::Notification)
        announced << a->text(QAccessible::Name);
}

// Which button starts the request: Click is write1 in the GPIO13 row, Test the connection test
// button.
enum class Action { Click, Test };

} // namespace

// Lets addColumn and QFETCH carry the enum; the macro has to stand at global scope.
Q_DECLARE_METATYPE(Action)

// What a screen reader hears after a request, wherever the focus is: the
// reply, or that none came. Nothing else changes for anyone.
class AnnouncementsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        REQUIRE_ACCESSIBLE_BRIDGE();
        QAccessible::installUpdateHandler(recordEvent);
    }
    void cleanupTestCase() { QAccessible::installUpdateHandler(nullptr); }

    void eachRequestIsHeard_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("heard");

        const QByteArray record = R"({"message": "Pin D13 set to 1", "id": "1", "name": "aRest", "connected": true})";
        const QByteArray longer(150, 'x');
        const QByteArray huge(40000, 'y');
        // A record's message, not its braces and quotes.
        QTest::newRow("a reply") << Action::Click << "127.0.0.1" << false << record << "Pin D13 set to 1";
        QTest::newRow("a reply that has no message")
            << Action::Click << "127.0.0.1" << false << QByteArray(R"({"return_value": 1})")
            << R"({"return_value": 1})";
        // 150 bytes go out, the first 100 characters are heard.
        QTest::newRow("the head of a longer one")
            << Action::Click << "127.0.0.1" << false << longer << QString(100, u'x');
        // At 40000 bytes the size is said in place of the text. QLocale builds the expected
        // number, because Russian digit grouping uses a separator that is easy to mistype.
        QTest::newRow("the size of one the box cuts")
            << Action::Click << "127.0.0.1" << false << huge
            << QStringLiteral("Ответ %1 байт").arg(QLocale(QLocale::Russian).toString(40000));
        QTest::newRow("an empty one") << Action::Click << "127.0.0.1" << false << QByteArray() << "Пустой ответ";
        QTest::newRow("a refused request")
            << Action::Click << "127.0.0.1" << true << record << "нет ответа: соединение отклонено";
        QTest::newRow("an answered Тест") << Action::Test << "127.0.0.1" << false << record << "Pin D13 set to 1";
        QTest::newRow("a Тест that finds no host")
            << Action::Test << "" << false << record << "нет ответа: имя не найдено";
    }

    void eachRequestIsHeard()
    {
        QFETCH(Action, action);
        QFETCH(QString, host);
        QFETCH(bool, closed);
        QFETCH(QByteArray, body);
        QFETCH(QString, heard);
#ifndef _WIN32
        // Without one, "Тест" asks for nothing, whatever the host.
        if (action == Action::Test && heard != u"нет ответа" && !IcmpSocket::open(IcmpSockets::Any))
            QSKIP("no ICMP socket: needs net.ipv4.ping_group_range to cover our group, or CAP_NET_RAW");
#endif

        TestHttpServer server;
        server.setReply(200, body);
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(closed ? TestHttpServer::closedPort() : server.port());
        RunningWindow::retype(w.host, host);
        // Marker text: a failed request must leave it alone, so it still has to be there at the
        // end for the "нет ответа" rows.
        w.reply->setText(QStringLiteral("kept"));
        const QString url = w.url->text();
        // Cleared after the set-up, so whatever that announced does not count.
        announced.clear();
        if (action == Action::Click) {
            QWidget *row = w.find<QWidget>(QStringLiteral("gpioRow13"));
            QTest::mouseClick(row->findChild<QPushButton *>(QStringLiteral("write1")), Qt::LeftButton);
            QVERIFY(w.settle());
        } else {
            QTest::mouseClick(w.testButton, Qt::LeftButton);
            QVERIFY(w.settle());
        }
        // The whole list is compared: a second notification fails the test as much as none.
        QCOMPARE(announced, QStringList {heard});
        if (heard.startsWith(u"нет ответа")) {
            QCOMPARE(w.reply->text(), QStringLiteral("kept"));
            if (action == Action::Test)
                QCOMPARE(w.url->text(), url);
        }
    }
};

QTEST_MAIN(AnnouncementsTest)
#include "tst_announcements.moc"
