/*
 * Drives the window with simulated clicks and typing, then compares what a local HTTP server
 * received with what the window shows. A test finds a control by row and name, acts on it, lets
 * the window settle and waits for the expected number of requests before it reads the request
 * target. The server and the window are made anew for each test function and data row, so request
 * counts start at zero. The lamp test replaces the server's default answer with a small simulated
 * board whose pin level and refusals it steers while it clicks.
 */
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QTabBar>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Pins top to bottom on screen.
const QStringList kPinsOnScreen = {"0", "2", "4", "5", "12", "13", "14", "15", "16"};

// "gpioRow13/write1": a control inside a row panel of the window.
template<class T>
T *control(QWidget *window, const QString &path)
{
    // The path needs a slash: for "gpioRow13/write1" parts[0] finds the panel and parts[1] the
    // control inside it. Searching within the panel matters because names such as "write1" and
    // "led" recur in several rows. An unknown panel or control, or one of another type than T,
    // gives nullptr.
    const QStringList parts = path.split(u'/');
    QWidget *panel = window->findChild<QWidget *>(parts[0]);
    return panel ? panel->findChild<T *>(parts[1]) : nullptr;
}

} // namespace

// QtTest runs init() and cleanup() around each data row as well as each plain test, so a row never
// sees requests or typed text left by the one before.
class CommandsTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The server comes first because the window is then pointed at its port.
        m_server = std::make_unique<TestHttpServer>();
        m_form = std::make_unique<RunningWindow>();
        m_form->pointAt(m_server->port());
    }

    void cleanup()
    {
        // Reverse of init(): the window goes while the server it talks to still exists.
        m_form.reset();
        m_server.reset();
    }

    // Nine pins with six buttons each, plus the IR button, give 55 rows. The analog and IR targets
    // end in 0 because nothing is typed here and both boxes start out holding "0".
    void everyButtonSendsItsPath_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("path");
        for (const QString &pin : kPinsOnScreen) {
            const QByteArray p = pin.toLatin1();
            // For pin "12" this is "gpioRow12/", ready for the control's name to be appended.
            const QString row = QStringLiteral("gpioRow") + pin + u'/';
            QTest::newRow(qPrintable(pin + " >mode")) << row + "modeIn"
                                                      << "/mode/" + p + "/i";
            QTest::newRow(qPrintable(pin + " <mode")) << row + "modeOut"
                                                      << "/mode/" + p + "/o";
            QTest::newRow(qPrintable(pin + " <0")) << row + "write0"
                                                   << "/digital/" + p + "/0";
            QTest::newRow(qPrintable(pin + " <1")) << row + "write1"
                                                   << "/digital/" + p + "/1";
            QTest::newRow(qPrintable(pin + " >read")) << row + "read"
                                                      << "/digital/" + p;
            QTest::newRow(qPrintable(pin + " <analog")) << row + "analogWrite"
                                                        << "/analog/" + p + "/0";
        }
        // The explicit QByteArray is needed: QtTest stores a bare literal as a QString, which
        // would not match the type of the "path" column.
        QTest::newRow("IR <") << "irRow/irSend" << QByteArray("/irc?volume=0");
    }

    void everyButtonSendsItsPath()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, path);
        auto *b = control<QPushButton>(m_form->window, button);
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // Waiting for one request and then comparing the exact count catches both a click that
        // sends nothing and one that has sent twice.
        QVERIFY(m_server->waitForRequests(1, 5s));
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->lastRequest().target, path);
        QCOMPARE(m_form->url->text(), QString::fromLatin1(m_server->baseUrl() + path));
        QCOMPARE(m_form->reply->text(), QStringLiteral("ok"));
    }

    // Each row pairs the two forms of one address: readable text in the URL box and
    // percent-encoded bytes on the request line. They differ where the text holds spaces or
    // non-ASCII letters; elsewhere they are equal.
    void typedValuesGoIntoThePathAsTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("urlPath");   // as the URL box shows it
        QTest::addColumn<QByteArray>("target"); // as the request line carries it

        const QString analog = QStringLiteral("gpioRow12/analogValue");
        const QString write = QStringLiteral("gpioRow12/analogWrite");
        // An empty box still sends, and the path then ends in its slash.
        QTest::newRow("analog empty") << analog << "" << write << "/analog/12/" << QByteArray("/analog/12/");
        QTest::newRow("analog number") << analog << "1023" << write << "/analog/12/1023"
                                       << QByteArray("/analog/12/1023");
        // Leading and trailing spaces are kept, not trimmed, and each of the four becomes %20 on
        // the wire.
        QTest::newRow("analog spaces") << analog << " 1 2 " << write << "/analog/12/ 1 2 "
                                       << QByteArray("/analog/12/%201%202%20");
        // The percent sign is not followed by two hex digits here, and it has to go out as it is,
        // not as %25.
        QTest::newRow("analog letters and %")
            << analog << "50%x" << write << "/analog/12/50%x" << QByteArray("/analog/12/50%x");
        // "%1" and "%2" are the place markers of QString::arg(), so this row fails if typed text
        // is itself treated as a format string.
        QTest::newRow("analog placeholders")
            << analog << "%1%2" << write << "/analog/12/%1%2" << QByteArray("/analog/12/%1%2");
        // The Cyrillic letter is two bytes in UTF-8, D0 B6, and each byte is escaped; the plain q
        // stays.
        QTest::newRow("analog non-ASCII")
            << analog << "жq" << write << "/analog/12/жq" << QByteArray("/analog/12/%D0%B6q");

        const QString code = QStringLiteral("irRow/irCode");
        const QString send = QStringLiteral("irRow/irSend");
        QTest::newRow("IR empty") << code << "" << send << "/irc?volume=" << QByteArray("/irc?volume=");
        QTest::newRow("IR hex as typed") << code << "20DF10EF" << send << "/irc?volume=20DF10EF"
                                         << QByteArray("/irc?volume=20DF10EF");
        // Characters with a meaning inside a query are passed through unescaped, so the typed code
        // can itself add an ampersand or equals sign to the query.
        QTest::newRow("IR URL characters")
            << code << "a&b=c?d%" << send << "/irc?volume=a&b=c?d%" << QByteArray("/irc?volume=a&b=c?d%");
        QTest::newRow("IR placeholder") << code << "%1" << send << "/irc?volume=%1" << QByteArray("/irc?volume=%1");
        QTest::newRow("IR space") << code << "1 2" << send << "/irc?volume=1 2" << QByteArray("/irc?volume=1%202");
    }

    void typedValuesGoIntoThePathAsTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(QString, urlPath);
        QFETCH(QByteArray, target);
        auto *edit = control<QLineEdit>(m_form->window, box);
        QVERIFY(edit);
        RunningWindow::typeOver(edit, typed);
        QVERIFY(m_form->settle());
        // Checked before the click, so that a failure to enter the text is not mistaken for a
        // wrongly built path.
        QCOMPARE(edit->text(), typed);

        QTest::mouseClick(control<QPushButton>(m_form->window, button), Qt::LeftButton);
        QVERIFY(m_form->settle());
        QVERIFY(m_server->waitForRequests(1, 5s));
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->lastRequest().target, target);
        // Only the base URL is converted from Latin-1; urlPath stays a QString because it may hold
        // letters outside that range.
        QCOMPARE(m_form->url->text(), QString::fromLatin1(m_server->baseUrl()) + urlPath);
        QCOMPARE(edit->text(), typed);
    }

    void sameButtonTwiceSendsTwice_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("GPIO <1") << "gpioRow13/write1" << QByteArray("/digital/13/1");
        QTest::newRow("GPIO >read") << "gpioRow16/read" << QByteArray("/digital/16");
        QTest::newRow("IR <") << "irRow/irSend" << QByteArray("/irc?volume=0");
    }

    void sameButtonTwiceSendsTwice()
    {
        QFETCH(QString, button);
        QFETCH(QByteArray, path);
        auto *b = control<QPushButton>(m_form->window, button);
        // Both clicks are made before the window settles, so the second must not be dropped or
        // merged with the first even though the addresses are identical.
        QTest::mouseClick(b, Qt::LeftButton);
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QVERIFY(m_server->waitForRequests(2, 5s));
        QCOMPARE(m_server->requestCount(), 2);
        QCOMPARE(m_server->requests()[0].target, path);
        QCOMPARE(m_server->requests()[1].target, path);
    }

    void spareBoxAndLedSendNothing()
    {
        auto *spare = control<QLineEdit>(m_form->window, "gpioRow5/spare");
        QCOMPARE(spare->text(), QStringLiteral("Edit"));
        RunningWindow::retype(spare, QStringLiteral("SPARE"));
        QTest::mouseClick(control<QWidget>(m_form->window, "gpioRow5/led"), Qt::LeftButton);
        QTest::mouseClick(control<QWidget>(m_form->window, "irRow/led"), Qt::LeftButton);
        QVERIFY(m_form->settle());
        // Settling first gives a wrongly sent request the chance to show up before the count is
        // compared with zero.
        QCOMPARE(m_server->requestCount(), 0);

        for (const char *name : {"modeIn", "modeOut", "write0", "write1", "read", "analogWrite"}) {
            QTest::mouseClick(control<QPushButton>(m_form->window, QStringLiteral("gpioRow5/") + name), Qt::LeftButton);
            QVERIFY(m_form->settle());
        }
        // Six requests, one for each button in the list above; editing the list means changing
        // this number too.
        QVERIFY(m_server->waitForRequests(6, 5s));
        for (const TestHttpServer::Request &r : m_server->requests())
            QVERIFY2(!r.target.contains("SPARE"), r.target.constData());
        QCOMPARE(spare->text(), QStringLiteral("SPARE"));
    }

    void portChangeReachesTheNextRequest()
    {
        auto *b = control<QPushButton>(m_form->window, "gpioRow2/write0");
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QVERIFY(m_server->waitForRequests(1, 5s));

        TestHttpServer other;
        // The window is not rebuilt: the new port has to be picked up by the next click on the
        // same button.
        RunningWindow::retype(m_form->portBox, QString::number(other.port()));
        QTest::mouseClick(b, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QVERIFY(other.waitForRequests(1, 5s));
        QCOMPARE(other.lastRequest().target, QByteArray("/digital/2/0"));
        // The first server still counts one request, so the second click went to the new port
        // alone and not to both.
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_form->url->text(), QString::fromLatin1(other.baseUrl() + "/digital/2/0"));
    }

    void rowsAreLabelledTopToBottom()
    {
        QList<QWidget *> rows;
        for (const QString &pin : kPinsOnScreen)
            rows << m_form->find<QWidget>(QStringLiteral("gpioRow") + pin);
        // Sorting by y makes the result depend on where the rows really are, not on the order of
        // kPinsOnScreen. y() is relative to the parent, so the rows need a common one.
        std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        QStringList labels;
        for (QWidget *row : std::as_const(rows))
            labels << row->findChild<QLabel *>("pinLabel")->text();
        QCOMPARE(labels,
                 QStringList({"GPIO0", "GPIO2", "GPIO4", "GPIO5", "GPIO12", "GPIO13", "GPIO14", "GPIO15", "GPIO16"}));
        // This starting value is what the untouched IR button sends as volume=0.
        QCOMPARE(m_form->find<QLineEdit>("irCode")->text(), QStringLiteral("0"));
    }

    // A held button looks pressed and has sent nothing yet; the release
    // sends once and the face is up again.
    void pressShowsAndReleaseSends()
    {
        auto *b = control<QPushButton>(m_form->window, "gpioRow13/write1");
        // Taken before the press, as the reference for both the pressed and the released face.
        const QImage up = b->grab().toImage();
        QTest::mousePress(b, Qt::LeftButton);
        QVERIFY(b->isDown());
        QCOMPARE(m_server->requestCount(), 0);
        QVERIFY(b->grab().toImage() != up);
        QTest::mouseRelease(b, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->lastRequest().target, QByteArray("/digital/13/1"));
        QVERIFY(!b->isDown());
        QCOMPARE(b->grab().toImage(), up);
    }

    // The lamp shows the level last learnt of its pin, from a write the
    // board took or a read it answered, whichever control sent it; a write
    // refused, a reply without a level or another pin leave it as it was.
    void lampShowsTheLevelLastLearnt()
    {
        // A board that keeps pin 5's level, and answers 404 while `refusing`.
        auto level = std::make_shared<std::atomic<int>>(0);
        // The handler captures both shared pointers by value: it stays with m_server until
        // cleanup(), after this function's locals are gone. The atomics let it run on another
        // thread than the test.
        auto refusing = std::make_shared<std::atomic<bool>>(false);
        m_server->setHandler([level, refusing](int fd, const TestHttpServer::Request &request) {
            QByteArray body = R"({"message": "ok", "id": "1", "name": "aRest", "connected": true})";
            // The exact match is a read and the prefix with a trailing slash is a write:
            // "/digital/5" reports the level, "/digital/5/1" sets it to 1. Other targets keep the
            // default body, which has no return_value.
            if (request.target == "/digital/5")
                body = "{\"return_value\": " + QByteArray::number(level->load())
                    + ", \"id\": \"1\", \"connected\": true}";
            else if (request.target.startsWith("/digital/5/") && !*refusing)
                *level = request.target.endsWith("/1") ? 1 : 0;
            // Without a Content-Length the end of the body is marked by closing the connection.
            TestHttpServer::writeAll(fd,
                                     (*refusing ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n")
                                         + QByteArray("Connection: close\r\n\r\n") + body);
        });
        QWidget *lamp = control<QWidget>(m_form->window, "gpioRow5/led");
        QVERIFY(!lit(lamp));
        QCOMPARE(lamp->toolTip(), QString());
        // Matches, for example, "1, записано 12:30:05": the level, whether it was written or read,
        // and the time.
        const QRegularExpression learnt(QStringLiteral("^([01]), (записано|прочитано) (\\d\\d:\\d\\d:\\d\\d)$"));
        // A failed check returns from the lambda only; the test is marked as failed but carries on
        // with its next step.
        auto expect = [&](bool on, const char *how) {
            const QRegularExpressionMatch said = learnt.match(lamp->toolTip());
            QVERIFY2(said.hasMatch(), qPrintable(lamp->toolTip()));
            QCOMPARE(said.captured(1), on ? QStringLiteral("1") : QStringLiteral("0"));
            QCOMPARE(said.captured(2), QString::fromUtf8(how));
            // Two seconds of difference are allowed, since the clock moves on between the reply
            // and this check.
            QVERIFY(qAbs(QTime::fromString(said.captured(3), u"hh:mm:ss").secsTo(QTime::currentTime())) <= 2);
            QCOMPARE(lamp->accessibleDescription(), lamp->toolTip());
            QCOMPARE(lit(lamp), on);
        };
        auto click = [&](const char *button) {
            QTest::mouseClick(control<QPushButton>(m_form->window, QString::fromLatin1(button)), Qt::LeftButton);
            QVERIFY(m_form->settle());
        };

        click("gpioRow5/write1");
        expect(true, "записано");
        click("gpioRow5/write0");
        expect(false, "записано");
        // Typed into the URL box, as the whole URL.
        RunningWindow::retype(m_form->url, QString::fromLatin1(m_server->baseUrl() + "/digital/5/1"));
        QVERIFY(m_form->settle());
        expect(true, "записано");
        // The board's own level, read.
        *level = 0;
        // The lamp is lit from the write just before and the board now holds 0, so it can go dark
        // only by taking the level from the reply.
        click("gpioRow5/read");
        expect(false, "прочитано");
        *level = 1;
        click("gpioRow5/read");
        expect(true, "прочитано");
        // Refused: what was known stays.
        *refusing = true;
        click("gpioRow5/write0");
        // Still "прочитано" and 1: a refused write may change neither the level nor the word for
        // how it was learnt.
        expect(true, "прочитано");
        *refusing = false;
        // Another pin's write and read, and a reply without a level, leave it.
        click("gpioRow4/write0");
        // The board answers this read with the default body, so it teaches pin 4 no level either.
        click("gpioRow4/read");
        click("gpioRow5/analogWrite");
        expect(true, "прочитано");
        QVERIFY(!lit(control<QWidget>(m_form->window, "gpioRow4/led")));

        // "График" reading the pin: the lamp follows the board.
        *level = 0;
        QTabBar *bar = m_form->tabs->tabBar();
        // Tab indexes count from zero, so this is the fifth tab; moving tabs means changing the
        // number.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
        auto *choices = m_form->find<QListWidget>(QStringLiteral("watchChoices"));
        choices->setFocus();
        choices->setCurrentItem(choices->findItems(QStringLiteral("GPIO5"), Qt::MatchExactly).first());
        // The key acts on the current item of the focused list, hence the two calls before it.
        QTest::keyClick(choices, Qt::Key_Space);
        QTest::mouseClick(m_form->find<QPushButton>(QStringLiteral("startWatch")), Qt::LeftButton);
        // No click triggers these reads, so the check is retried until the lamp changes or the
        // time runs out. Starting from a lit lamp, going dark and then lit again shows that it
        // follows the board both ways.
        QTRY_VERIFY(!lit(lamp));
        *level = 1;
        QTRY_VERIFY(lit(lamp));
        QTest::mouseClick(m_form->find<QPushButton>(QStringLiteral("stopWatch")), Qt::LeftButton);
        expect(true, "прочитано");
    }

private:
    // What the user sees: the lamp's face in its "on" red.
    static bool lit(QWidget *lamp)
    {
        // One exact pixel decides: pure red at the centre is lit, while any other shade, such as a
        // dark red, counts as off.
        const QImage image = lamp->grab().toImage();
        return QColor(image.pixel(image.rect().center())) == QColor(255, 0, 0);
    }

    // Declared before m_form, so implicit destruction also takes the window down first.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<RunningWindow> m_form;
};

// The class is defined in a .cpp file, so the moc include below must stay for its Q_OBJECT code to
// be built.
QTEST_MAIN(CommandsTest)
#include "tst_commands.moc"
