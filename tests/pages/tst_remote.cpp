/*
 * Drives the real main window by mouse and keyboard and checks what its remote page sends to a
 * local HTTP server. init() builds a new server and window before each test function and each data
 * row, so request counts start at zero. Tests open the page with openRemotePage() and click keys
 * through press(), which returns the request target the server recorded. The expected target comes
 * from a table of hexadecimal codes, sent as decimal numbers, with four of them worked out by
 * hand.
 */
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The keypad table written out a second time, so that a slip in the
// page's own copy shows up as a failure.
// Where each key sits is the picture's to show (test_start_picture).
struct ExpectedKey {
    const char *caption;
    const char *code;
};

// The order is the key numbering: entry n - 1 belongs to the button named key<n>, so an inserted
// or moved entry shifts the expectations after it. Captions cannot identify a key: "^" stands at
// 21, 35 and 37, and keys 36, 38 and 43 have none.
const ExpectedKey kExpected[] = {
    {"TV/RAD", "20DF0FF0"},   // 1
    {"RATIO", "20DF9E61"},    // 2
    {"INPUT", "20DFD02F"},    // 3
    {"AV/MODE", "20DF0CF3"},  // 4
    {"3", "20DFC837"},        // 5
    {"1", "20DF8877"},        // 6
    {"2", "20DF48B7"},        // 7
    {"6", "20DF6897"},        // 8
    {"4", "20DF28D7"},        // 9
    {"5", "20DFA857"},        // 10
    {"9", "20DF9867"},        // 11
    {"7", "20DFE817"},        // 12
    {"8", "20DF18E7"},        // 13
    {"Q.VIEW", "20DF58A7"},   // 14
    {"LIST", "20DFCA35"},     // 15
    {"0", "20DF08F7"},        // 16
    {"FAV", "20DF7887"},      // 17
    {"3D", "20DF3BC4"},       // 18
    {"MUTE", "20DF906F"},     // 19
    {"INFO", "20DF55AA"},     // 20
    {"^", "20DF02FD"},        // 21
    {">", "20DF609F"},        // 22
    {"<", "20DFE01F"},        // 23
    {"OK", "20DF22DD"},       // 24
    {"v", "20DF827D"},        // 25
    {"SETTINGS", "20DFC23D"}, // 26
    {"Q.MENU", "20DFA25D"},   // 27
    {"EXIT", "20DFDA25"},     // 28
    {"BACK", "20DF14EB"},     // 29
    {"GUIDE", "20DFD52A"},    // 30
    {"*", "20DF4EB1"},        // 31
    {"**", "20DF8E71"},       // 32
    {"***", "20DFC639"},      // 33
    {"****", "20DF8679"},     // 34
    {"^", "20DF00FF"},        // 35
    {"", "20DF807F"},         // 36
    {"^", "20DF40BF"},        // 37
    {"", "20DFC03F"},         // 38
    {"SUBTITLE", "20DF9C63"}, // 39
    {"TEXT", "20DF04FB"},     // 40
    {"T.OPT", "20DF847B"},    // 41
    {"=", "20DF5DA2"},        // 42
    {"", "20DF8D72"},         // 43
    {">", "20DF0DF2"},        // 44
    {"SIMPLINK", "20DF7E81"}, // 45
    {"<<", "20DFF10E"},       // 46
    {">>", "20DF718E"},       // 47
    {"AD", "20DF8976"},       // 48
    {"( I )", "20DF10EF"},    // 49
};

// Worked out by hand, not by the conversion under test.
const QHash<int, QByteArray> kHandWorked = {
    {1, "/irc?volume=551489520"},
    {36, "/irc?volume=551518335"},
    {48, "/irc?volume=551520630"},
    {49, "/irc?volume=551489775"},
};

} // namespace

class TestRemote : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void eachKeySendsItsCodeInDecimal_data();
    void eachKeySendsItsCodeInDecimal();
    void keyboardActivationSends();
    void sameKeyTwiceSendsTwice();
    void showingThePageSendsNothing();

private:
    QPushButton *key(int number) const { return m_window->find<QPushButton>(QStringLiteral("key%1").arg(number)); }
    void openRemotePage();
    QByteArray press(int number);

    // Declared before the window, so that even without cleanup() the window would be destroyed
    // first, while its server still listens.
    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<RunningWindow> m_window;
    // Owned by the window; it dangles from cleanup() until the next init().
    QGroupBox *m_page = nullptr;
};

void TestRemote::init()
{
    // The server comes first because its port is known only once it listens, and pointAt() types
    // that port into the window.
    m_server = std::make_unique<TestHttpServer>();
    m_window = std::make_unique<RunningWindow>();
    m_window->pointAt(m_server->port());
    m_page = m_window->find<QGroupBox>(QStringLiteral("remotePage"));
    QVERIFY(m_page);
}

void TestRemote::cleanup()
{
    m_window.reset();
    m_server.reset();
}

// A failed check in here returns from this helper alone; the calling test goes on with the failure
// recorded.
void TestRemote::openRemotePage()
{
    QTabBar *bar = m_window->tabs->tabBar();
    QCOMPARE(bar->tabText(1), QStringLiteral("Пульт"));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    // Lets anything the tab click may have queued end here, so that it would be counted before the
    // key is pressed.
    QVERIFY(m_window->settle());
    QCOMPARE(m_window->tabs->currentIndex(), 1);
    QTRY_VERIFY(m_page->isVisible());
}

// Clicks the key where the user would see it and returns what the server got.
QByteArray TestRemote::press(int number)
{
    // Problems come back as text instead of a path, so the caller's QCOMPARE fails and prints the
    // reason.
    QPushButton *k = key(number);
    if (!k)
        return "no key" + QByteArray::number(number);
    const QPoint centre = k->mapTo(m_window->window, k->rect().center());
    // childAt() gives the topmost visible child at that point, so a key hidden under another
    // widget, or lying outside the window, is reported rather than clicked. The click below lands
    // on the same centre.
    if (m_window->window->childAt(centre) != k)
        return "key" + QByteArray::number(number) + " is covered";
    // Counted before the click, so that a second press waits for its own request and is not
    // satisfied by the first one's.
    const int before = m_server->requestCount();
    QTest::mouseClick(k, Qt::LeftButton);
    if (!m_window->settle())
        return "no reply shown";
    if (!m_server->waitForRequests(before + 1, 5s))
        return "nothing sent";
    return m_server->lastRequest().target;
}

void TestRemote::eachKeySendsItsCodeInDecimal_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("red");
    QTest::addColumn<QByteArray>("path");

    for (int n = 1; n <= int(std::size(kExpected)); ++n) {
        const ExpectedKey &k = kExpected[n - 1];
        bool ok = false;
        // Base 16 without a prefix: "20DF0FF0" becomes 551489520. A mistyped digit clears ok and
        // stops the table here.
        const uint code = QString::fromLatin1(k.code).toUInt(&ok, 16);
        QVERIFY(ok);
        // Keys 1, 36, 48 and 49 take the hand-worked path; the others fall back to the converted
        // code. The four literals would expose a mistake that this conversion shared with the
        // page.
        const QByteArray path = kHandWorked.value(n, "/irc?volume=" + QByteArray::number(code));
        // The number in the row's name keeps keys with equal or empty captions apart. Key 31 is
        // the one expected to be red.
        QTest::addRow("key%d %s", n, k.caption) << n << QString::fromUtf8(k.caption) << (n == 31) << path;
    }
}

void TestRemote::eachKeySendsItsCodeInDecimal()
{
    QFETCH(int, number);
    QFETCH(QString, caption);
    QFETCH(bool, red);
    QFETCH(QByteArray, path);

    openRemotePage();
    QPushButton *k = key(number);
    QVERIFY(k);
    QCOMPARE(k->parentWidget(), m_page);
    QCOMPARE(k->text(), caption);
    // A point on the face, clear of the frame and of the centred caption.
    const QColor face = k->grab().toImage().pixelColor(6, k->height() / 2);
    // The red must be exact, while the other keys may be any near-grey: green and blue must each
    // lie within 15 of red. So (200, 200, 210) passes and (200, 200, 220) does not.
    if (red)
        QCOMPARE(face, QColor(255, 0, 0));
    else
        QVERIFY2(qAbs(face.red() - face.green()) < 16 && qAbs(face.red() - face.blue()) < 16, qPrintable(face.name()));

    QCOMPARE(press(number), path);
    // Exactly one in all: neither opening the page nor the click may have sent anything more.
    QCOMPARE(m_server->requestCount(), 1);
    QCOMPARE(m_window->url->text().toLatin1(), m_server->baseUrl() + path);
}

void TestRemote::keyboardActivationSends()
{
    openRemotePage();
    QPushButton *ok = key(24);
    ok->setFocus();
    // A button is activated when Space is released, and keyClick() sends both the press and the
    // release.
    QTest::keyClick(ok, Qt::Key_Space);
    QVERIFY(m_window->settle());
    QVERIFY(m_server->waitForRequests(1, 5s));
    QCOMPARE(m_server->lastRequest().target, QByteArray("/irc?volume=551494365"));
}

void TestRemote::sameKeyTwiceSendsTwice()
{
    openRemotePage();
    // Both presses expect 0x20DF906F in decimal. Dropping the second as a repeat of the first
    // would show up here.
    QCOMPARE(press(19), QByteArray("/irc?volume=551522415"));
    QCOMPARE(press(19), QByteArray("/irc?volume=551522415"));
    QCOMPARE(m_server->requestCount(), 2);
}

void TestRemote::showingThePageSendsNothing()
{
    // Read before the page is first opened, so a change made by merely showing it is caught as
    // well.
    const QString urlBefore = m_window->url->text();
    openRemotePage();
    QTabBar *bar = m_window->tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    QVERIFY(m_window->settle());
    QTRY_VERIFY(!m_page->isVisible());
    openRemotePage();
    // Every request runs to its end inside the click, so none can still be on its way.
    QCOMPARE(m_server->requestCount(), 0);
    QCOMPARE(m_window->url->text(), urlBefore);
}

QTEST_MAIN(TestRemote)
#include "tst_remote.moc"
