/*
 * Drives the window from its boxes to the reply: the host and port texts form the base URL, a path
 * joined to it goes into the URL box and out as a GET, and the body comes back into the reply box.
 * The tests look at both ends, the requests the local server recorded and the texts the window
 * shows. settle() must come between, because a send returns before its exchange ends. Marker texts
 * put in the reply box beforehand tell a reply that was never written from one that was written
 * empty.
 */
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QElapsedTimer>
#include <QTest>

#ifdef _WIN32
#include <windows.h>

namespace {
// What the system itself makes of bytes in its ANSI code page.
QString inAnsiCodePage(const QByteArray &bytes)
{
    // One wide unit per byte is room enough: a code page yields at most one UTF-16 unit for each
    // byte it reads.
    std::wstring wide(size_t(bytes.size()), L'\0');
    // The length is passed, so a NUL is converted like any other byte and n counts the text alone.
    // Empty input gives n = 0 and thus an empty string.
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.constData(), int(bytes.size()), wide.data(), int(wide.size()));
    return QString::fromWCharArray(wide.data(), n);
}
} // namespace
#endif

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

// Each slot makes its own window, and its own server where one has to answer, so no request count
// or box text carries over and the slots do not depend on their order.
class RoadTest : public QObject
{
    Q_OBJECT

private slots:
    void typingHostOrPortSendsNothing()
    {
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        // The port goes away and back, so the match below shows that the base URL follows the last
        // text typed.
        RunningWindow::retype(w.portBox, QStringLiteral("80"));
        RunningWindow::retype(w.portBox, QString::number(server.port()));
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(w.url->text().isEmpty());
        QCOMPARE(w.window->baseUrl(), QString::fromLatin1(server.baseUrl()));
    }

    void typingIntoTheReplyBoxSendsNothingAndTheNextReplyWins()
    {
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        RunningWindow::retype(w.reply, QStringLiteral("my notes"));
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 0);
        w.window->sendPath("/digital/5");
        QVERIFY(w.settle());
        QCOMPARE(w.reply->text(), QStringLiteral("ok"));
    }

    void baseUrlIsBuiltAtStartUp()
    {
        RunningWindow w;
        QCOMPARE(w.window->baseUrl(), QStringLiteral("http://192.168.4.1:8080"));
        // An empty host is not refused here: the join still yields a URL, and it is left to the
        // exchange to fail.
        RunningWindow::retype(w.host, QString());
        QCOMPARE(w.window->baseUrl(), QStringLiteral("http://:8080"));
    }

    void everyJoinWritesTheUrlBoxAndSendsOneGet()
    {
        TestHttpServer server;
        server.setReply(200, "first");
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());

        w.window->sendPath("/digital/4/1");
        QVERIFY(w.settle());
        QCOMPARE(w.url->text(), QString::fromLatin1(server.baseUrl() + "/digital/4/1"));
        QCOMPARE(w.reply->text(), QStringLiteral("first"));

        // The URL box already holds this very URL, so a send that relied on its text changing
        // would leave the reply at "first".
        server.setReply(200, "second");
        w.window->sendPath("/digital/4/1");
        QVERIFY(w.settle());
        QCOMPARE(w.reply->text(), QStringLiteral("second"));

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 2);
        for (const auto &r : requests)
            QCOMPARE(r.target, QByteArray("/digital/4/1"));
    }

    void pastingIntoTheUrlBoxSendsItsWholeText()
    {
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        const QString url = QString::fromLatin1(server.baseUrl()) + "/analog/12/255";
        RunningWindow::paste(w.url, url);
        RunningWindow::paste(w.url, url);
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 2);
        QCOMPARE(server.lastRequest().target, QByteArray("/analog/12/255"));
        QCOMPARE(w.reply->text(), QStringLiteral("ok"));
    }

    void typingIntoTheUrlBoxSendsEveryKeystroke()
    {
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        RunningWindow::paste(w.url, QString::fromLatin1(server.baseUrl()) + "/");
        QTest::keyClicks(w.url, "ab");
        QTest::keyClick(w.url, Qt::Key_Backspace);
        QVERIFY(w.settle());
        QStringList targets;
        for (const auto &r : server.requests())
            targets << QString::fromLatin1(r.target);
        // The paste sends "/", then a gives "/a", b gives "/ab" and Backspace "/a" again. No
        // settle() stands between the keys, so this also shows that waiting requests are neither
        // merged nor reordered.
        QCOMPARE(targets, (QStringList {"/", "/a", "/ab", "/a"}));
    }

    void replyBoxShowsTheBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("404 body") << 404 << QByteArray("Not found") << "Not found";
        QTest::newRow("empty body clears") << 200 << QByteArray() << "";
        // The length 9 keeps the NUL in the body: four characters, the NUL and "tail". The box
        // shows the four before it.
        QTest::newRow("up to a NUL") << 200 << QByteArray("{\"a\"\0tail", 9) << "{\"a\"";
        QTest::newRow("3,000 bytes") << 200 << QByteArray(3000, 'x') << QString(3000, 'x');
        QTest::newRow("32,767 characters") << 200 << QByteArray(32767, 'y') << QString(32767, 'y');
#ifdef _WIN32
        // Windows reads a reply in the system's ANSI code page, not as UTF-8.
        QByteArray high;
        // The counter is an int because it has to pass 0xFF for the loop to end, which an 8-bit
        // one cannot do.
        for (int b = 0x80; b <= 0xFF; ++b)
            high += char(b);
        QTest::newRow("ANSI text") << 200 << high << inAnsiCodePage(high);
#else
        // 9 bytes for 6 characters: the three Cyrillic letters take two bytes each.
        QTest::newRow("UTF-8 text") << 200 << QStringLiteral("Пин D4").toUtf8() << "Пин D4";
#endif
        QTest::newRow("root record") << 200
                                     << QByteArray(
                                            R"({"variables": { }, "id": "1", "name": "aRest", "connected": true})")
                                     << R"({"variables": { }, "id": "1", "name": "aRest", "connected": true})";
    }
    void replyBoxShowsTheBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("earlier reply"));
        server.setReply(status, body);
        w.window->sendPath("/");
        QVERIFY(w.settle());
        QCOMPARE(w.reply->text(), shown);
    }

    // A reply longer than the box's 32,767 characters shows its head and "…",
    // 32,767 characters in all, never half a character; the tool tip tells
    // the reply's size. The next short reply shows whole, without it.
    void longReplyShowsItsHead_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("hint");
        const QString emoji = QStringLiteral("😀");
        QTest::newRow("32,767 characters") << QByteArray(32767, 'y') << QString(32767, 'y') << "";
        // One character too many costs two: the ellipsis needs a place of its own, so 32,766 y and
        // the ellipsis make up the 32,767.
        QTest::newRow("32,768 characters")
            << QByteArray(32768, 'y') << QString(32766, 'y') + u'…' << "Размер ответа в байтах: 32 768";
        QTest::newRow("16 MiB") << QByteArray(16 << 20, 'y') << QString(32766, 'y') + u'…'
                                << "Размер ответа в байтах: 16 777 216";
#ifdef _WIN32
        const QString e = inAnsiCodePage("\xE9");
        QTest::newRow("ANSI text, 40,000 bytes")
            << QByteArray(40000, '\xE9') << e.repeated(32766) + u'…' << "Размер ответа в байтах: 40 000";
#else
        // 65,534 bytes, yet nothing is cut: the limit counts characters, not bytes.
        QTest::newRow("32,767 two-byte characters") << QString(32767, u'я').toUtf8() << QString(32767, u'я') << "";
        // Decoding stops inside a character: it is left out, not garbled.
        QTest::newRow("two-byte characters, 1 MiB")
            << ("x" + QString(1 << 19, u'я').toUtf8()) << "x" + QString(32765, u'я') + u'…'
            << "Размер ответа в байтах: 1 048 577";
        // The ellipsis leaves 32,766 UTF-16 units for the text. The x takes one and 16,382 emoji,
        // two units each, take 32,764, which makes 32,765. The single unit left would hold only
        // half a surrogate pair, so it stays unused and the box ends up with 32,766 units, one
        // below its limit. The size is 1 + 262,144 * 4 = 1,048,577 bytes.
        QTest::newRow("four-byte characters, 1 MiB")
            << ("x" + emoji.repeated(1 << 18).toUtf8()) << "x" + emoji.repeated(16382) + u'…'
            << "Размер ответа в байтах: 1 048 577";
        // Only 20,001 characters, but 40,001 UTF-16 units, and it is units that the limit counts,
        // so the cut falls as in the row above.
        QTest::newRow("four-byte characters, 80,001 bytes")
            << ("x" + emoji.repeated(20000).toUtf8()) << "x" + emoji.repeated(16382) + u'…'
            << "Размер ответа в байтах: 80 001";
#endif
        // The size counts all 40,005 bytes of the body, though the text ends at the NUL after four
        // characters and carries no ellipsis.
        QTest::newRow("a NUL in the head") << QByteArray("head\0", 5).append(QByteArray(40000, 'y')) << "head"
                                           << "Размер ответа в байтах: 40 005";
    }
    void longReplyShowsItsHead()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(QString, hint);
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        server.setReply(200, body);
        auto *read = w.find<QWidget>(QStringLiteral("gpioRow13"))->findChild<QPushButton *>(QStringLiteral("read"));
        QTest::mouseClick(read, Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(w.reply->text().size(), shown.size());
        QCOMPARE(w.reply->text(), shown);
        QVERIFY(!w.reply->text().contains(QChar::ReplacementCharacter));
        // The digit groups of the number are parted by no-break spaces; they become plain ones
        // here to match the table.
        QCOMPARE(w.reply->toolTip().replace(QChar::Nbsp, u' '), hint);

        server.setReply(200, "short");
        QTest::mouseClick(read, Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(w.reply->text(), QStringLiteral("short"));
        QVERIFY(w.reply->toolTip().isEmpty());
    }

    void failedExchangeLeavesTheReplyBox_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("path");
        QTest::newRow("refused") << "127.0.0.1"
                                 << "1"
                                 << "/";
        QTest::newRow("malformed port") << "127.0.0.1"
                                        << "abc"
                                        << "/";
        QTest::newRow("empty host and port") << ""
                                             << ""
                                             << "/";
    }
    void failedExchangeLeavesTheReplyBox()
    {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, path);
        RunningWindow w(RunningWindow::shortTimeouts());
        RunningWindow::retype(w.host, host);
        RunningWindow::retype(w.portBox, port);
        w.reply->setText(QStringLiteral("kept"));
        w.window->sendPath(path);
        QVERIFY(w.settle());
        QCOMPARE(w.url->text(), w.window->baseUrl() + path);
        QCOMPARE(w.reply->text(), QStringLiteral("kept"));
    }

    void fileUrlsAreNotRead()
    {
        RunningWindow w(RunningWindow::shortTimeouts());
        w.reply->setText(QStringLiteral("kept"));
        RunningWindow::paste(w.url, QStringLiteral("file:///etc/hostname"));
        QVERIFY(w.settle());
        QCOMPARE(w.reply->text(), QStringLiteral("kept"));
    }

    // A path without a base cannot be opened: nothing but the URL box changes.
    void aBarePathSendsNothing()
    {
        RunningWindow w(RunningWindow::shortTimeouts());
        w.reply->setText(QStringLiteral("kept"));
        RunningWindow::paste(w.url, QStringLiteral("/digital/4"));
        QVERIFY(w.settle());
        QCOMPARE(w.url->text(), QStringLiteral("/digital/4"));
        QCOMPARE(w.reply->text(), QStringLiteral("kept"));
    }

    void typedSpaceAndLineBreaksArriveEncoded()
    {
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        // Sent raw, the line break would end the request line and turn the rest into a header of
        // its own. Encoded, the space becomes %20, CR %0D and LF %0A, while the colon stays, so
        // the whole text arrives as one target; the check for X-Evil confirms that no header came
        // of it.
        w.window->sendPath("/irc?volume=a b\r\nX-Evil: 1");
        QVERIFY(w.settle());
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(server.lastRequest().target, QByteArray("/irc?volume=a%20b%0D%0AX-Evil:%201"));
        QVERIFY(!server.lastRequest().hasHeader("X-Evil"));
    }

    void headersThatReachTheBoard()
    {
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        w.window->sendPath("/");
        QVERIFY(w.settle());
        const auto req = server.lastRequest();
        QCOMPARE(req.header("User-Agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));
        QCOMPARE(req.header("Cache-Control"), QByteArray("no-cache"));
        QCOMPARE(req.header("Pragma"), QByteArray("no-cache"));
        // A Range header would ask the board for only a part of the body.
        QVERIFY(!req.hasHeader("Range"));
    }

    // A board that accepts and then stays silent must not hold the window:
    // the stall time-out gives up, well before the total one would.
    void aSilentBoardReleasesTheWindow()
    {
        TestHttpServer server;
        server.setBehaviour(Behaviour::NeverAnswer);
        MainWindow::Settings settings;
        settings.http.stallTimeout = 1s;
        RunningWindow w(settings);
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("kept"));
        QElapsedTimer clock;
        clock.start();
        w.window->sendPath("/digital/5");
        QVERIFY(w.settle());
        const auto elapsed = std::chrono::milliseconds(clock.elapsed());
        QCOMPARE(w.reply->text(), QStringLiteral("kept"));
        // The request did arrive, so it was the wait for an answer that ended, not a failed
        // connection, and the time-out did not lead to a second try.
        QCOMPARE(server.requestCount(), 1);
        QVERIFY2(elapsed < 5 * settings.http.stallTimeout, qPrintable(QString::number(elapsed.count()) + " ms"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it is included
// below, after the definition it needs.
QTEST_MAIN(RoadTest)
#include "tst_road.moc"
