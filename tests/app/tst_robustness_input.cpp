#include "tests/support/LoopbackOnly.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/SilentResolver.h"
#include "tests/support/TestHttpServer.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

namespace {

// "gpioRow13/read": a widget found by object names, outermost first.
template<class T>
T *widgetAt(const RunningWindow &w, const QString &path)
{
    QObject *at = w.window;
    for (const QString &name : path.split(u'/')) {
        at = at ? at->findChild<QObject *>(name) : nullptr;
    }
    return qobject_cast<T *>(at);
}

// Every edit box holds this many characters; a longer paste is cut there.
constexpr qsizetype kBoxLimit = 32767;
constexpr qsizetype kBig = 40000;

struct Junk {
    const char *name;
    QString text;
    QByteArray sent; // as it must reach the board
};

QList<Junk> junk()
{
    QString controls;
    for (char16_t c = 1; c < 0x20; ++c)
        controls += QChar(c);
    controls += QChar(0x7F);
    return {
        {"control characters", controls,
         "%01%02%03%04%05%06%07%08%09%0A%0B%0C%0D%0E%0F%10%11%12%13%14%15%16%17%18%19%1A%1B%1C%1D%1E%1F%7F"},
        {"invalid UTF-8", QString::fromUtf8("\xff\xfe"), "%EF%BF%BD%EF%BF%BD"},
        {"lone surrogates", QString(QChar(0xD800)) + u'x' + QChar(0xDC00), "%EF%BF%BDx%EF%BF%BD"},
        {"space and line break", QStringLiteral("1 2\r\nX-Evil: 1"), "1%202%0D%0AX-Evil:%201"},
        {"40,000 characters", QString(kBig, u'a'), QByteArray(kBig, 'a')},
    };
}

// Where the text goes, what sends it, and the path the board must get.
struct Box {
    const char *name;
    const char *box;
    const char *click;   // empty: the paste itself sends
    const char *path;    // nullptr: nothing may reach the board
    bool afterBaseUrl;   // the text follows the server's base URL
    bool textInPath;     // the text, encoded, ends the path
    bool leavesLoopback; // the text makes a host other than 127.0.0.1
};

constexpr Box kBoxes[] = {
    {"URL box", "urlBox", "", "/", true, true, false},
    {"analog box", "gpioRow13/analogValue", "gpioRow13/analogWrite", "/analog/13/", false, true, false},
    {"IR code box", "irRow/irCode", "irRow/irSend", "/irc?volume=", false, true, false},
    {"host box", "hostBox", "gpioRow13/read", nullptr, false, false, true},
    {"port box", "portBox", "gpioRow13/read", nullptr, false, false, false},
    {"reply box", "replyBox", "gpioRow13/read", "/digital/13", false, false, false},
    {"spare box", "gpioRow13/spare", "gpioRow13/read", "/digital/13", false, false, false},
};

} // namespace

class RobustnessInputTest : public QObject
{
    Q_OBJECT

private slots:
    // Whatever is pasted, the window sends it to the board it names, encoded
    // so that it stays one request line, or sends nothing; it never crashes.
    void pastedJunkReachesOnlyTheNamedBoard_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("click");
        QTest::addColumn<bool>("afterBaseUrl");
        QTest::addColumn<bool>("leavesLoopback");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QByteArray>("target");
        for (const Junk &j : junk()) {
            for (const Box &b : kBoxes) {
                const bool sends = b.path != nullptr;
                const QByteArray target = sends ? b.path + (b.textInPath ? j.sent : QByteArray()) : QByteArray();
                QTest::addRow("%s in the %s", j.name, b.name)
                    << b.box << j.text << b.click << b.afterBaseUrl << b.leavesLoopback << sends << target;
            }
        }
    }
    void pastedJunkReachesOnlyTheNamedBoard()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, click);
        QFETCH(bool, afterBaseUrl);
        QFETCH(bool, leavesLoopback);
        QFETCH(bool, sends);
        QFETCH(QByteArray, target);
        // A host other than 127.0.0.1 is tried only where nothing can leave.
        std::optional<LoopbackOnly> ns;
        if (leavesLoopback) {
            ns.emplace(LoopbackOnly::Setup {});
            if (!ns->ready())
                QSKIP("needs a network namespace of its own (root or CAP_SYS_ADMIN)");
        }
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("kept"));
        auto *edit = widgetAt<QLineEdit>(w, box);
        QVERIFY(edit);
        RunningWindow::paste(edit, afterBaseUrl ? QString::fromLatin1(server.baseUrl()) + u'/' + text : text);
        QVERIFY(w.settle());
        if (!click.isEmpty()) {
            auto *button = widgetAt<QPushButton>(w, click);
            QVERIFY(button);
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(w.settle());
        }

        const auto requests = server.requests();
        if (sends) {
            // What is sent is what the boxes hold: the pasted box and then
            // the URL box, base URL included, keep their first 32,767
            // characters. Only the long row comes near that.
            const QByteArray base = server.baseUrl();
            const QByteArray cut = (base + target).left(kBoxLimit).mid(base.size());
            if (target.size() > kBoxLimit)
                QVERIFY(cut.size() < target.size());
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests[0].target, cut);
            QVERIFY(!requests[0].hasHeader("X-Evil"));
            QCOMPARE(w.reply->text(), QStringLiteral("ok"));
        } else {
            QCOMPARE(requests.size(), 0);
            QCOMPARE(w.reply->text(), QStringLiteral("kept"));
        }
    }

    // The link test asks for "/" only when the host box names a host that
    // answers the probe; a host text that resolves to nothing ends it with
    // the URL box and the reply box as they were.
    void linkTestAsksOnlyTheNamedBoard_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("asks");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        for (const Junk &j : junk())
            QTest::newRow(j.name) << j.text << false;
        QTest::newRow("exactly 1 MiB, cut at the box's limit") << QString(1 << 20, u'a') << false;
        QTest::newRow("127.0.0.1 and a lone surrogate") << QStringLiteral("127.0.0.1") + QChar(0xD800) << false;
    }
    void linkTestAsksOnlyTheNamedBoard()
    {
        QFETCH(QString, host);
        QFETCH(bool, asks);
        ENTER_LOOPBACK_ONLY();
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("kept"));
        RunningWindow::paste(w.host, host);
        QTest::mouseClick(w.testButton, Qt::LeftButton);
        QVERIFY(w.settle());
        if (asks) {
            QCOMPARE(server.requestCount(), 1);
            QCOMPARE(server.lastRequest().target, QByteArray("/"));
            QCOMPARE(w.reply->text(), QStringLiteral("ok"));
        } else {
            QVERIFY(w.url->text().isEmpty());
            QCOMPARE(w.reply->text(), QStringLiteral("kept"));
            QCOMPARE(server.requestCount(), 0);
        }
    }

    // A host name whose name server never answers ends the link test at the
    // probe's 5 s lookup limit, with both boxes as they were.
    void linkTestGivesUpALookupThatNeverEnds()
    {
        ENTER_LOOPBACK_ONLY();
        ENTER_SILENT_RESOLVER();
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("kept"));
        RunningWindow::paste(w.host, QString::fromLatin1(kNameOnlyDnsKnows));
        QVERIFY(w.settle());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(w.testButton, Qt::LeftButton);
        QVERIFY(w.settle());
        const qint64 ms = clock.elapsed();
        QVERIFY(w.url->text().isEmpty());
        QCOMPARE(w.reply->text(), QStringLiteral("kept"));
        QCOMPARE(server.requestCount(), 0);
        QVERIFY2(ms >= 4500 && ms < 8000, qPrintable(QString::number(ms)));
    }

    // With the host 127.0.0.1, a port text that names no port of it sends
    // nothing, not even to the board's own port, and the URL box shows it
    // as typed.
    void portsThatNameNoPortSendNothing_data()
    {
        // The text is `before`, then the board's port plus `plus` (none when
        // negative), then `after`.
        QTest::addColumn<QString>("before");
        QTest::addColumn<qint64>("plus");
        QTest::addColumn<QString>("after");
        QTest::newRow("0") << "0" << -1LL << "";
        QTest::newRow("65536") << "65536" << -1LL << "";
        QTest::newRow("-1") << "-1" << -1LL << "";
        QTest::newRow("letters") << "abc" << -1LL << "";
        QTest::newRow("empty") << "" << -1LL << "";
        QTest::newRow("the port, negative") << "-" << 0LL << "";
        QTest::newRow("the port and a space") << "" << 0LL << " ";
        QTest::newRow("the port and a tab") << "" << 0LL << "\t";
        QTest::newRow("a space and the port") << " " << 0LL << "";
        QTest::newRow("the port plus 65536") << "" << 65536LL << "";
        QTest::newRow("the port plus 2^32") << "" << (1LL << 32) << "";
    }
    void portsThatNameNoPortSendNothing()
    {
        QFETCH(QString, before);
        QFETCH(qint64, plus);
        QFETCH(QString, after);
        TestHttpServer server;
        RunningWindow w(RunningWindow::shortTimeouts());
        w.pointAt(server.port());
        w.reply->setText(QStringLiteral("kept"));
        const QString port = before + (plus < 0 ? QString() : QString::number(server.port() + plus)) + after;
        RunningWindow::paste(w.portBox, port);
        QTest::mouseClick(widgetAt<QPushButton>(w, QStringLiteral("gpioRow13/read")), Qt::LeftButton);
        QVERIFY(w.settle());
        QCOMPARE(w.url->text(), QStringLiteral("http://127.0.0.1:") + port + QStringLiteral("/digital/13"));
        QCOMPARE(w.reply->text(), QStringLiteral("kept"));
        QCOMPARE(server.requestCount(), 0);
    }
};

QTEST_MAIN(RobustnessInputTest)
#include "tst_robustness_input.moc"
