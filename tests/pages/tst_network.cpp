/*
 * Drives the application's real window against peers on loopback addresses, or a simulated board
 * on a pseudo-terminal, and checks what the network page shows, sends and saves. A test starts its
 * peers first, opens the window, types the host and port, works the page by mouse or keyboard,
 * then compares table texts with the request counts the peers kept. The window in m_form and the
 * list file at m_listPath are the state shared by tests and helpers; init() and cleanup() renew
 * them around every test. Replacing the window in the middle of a test stands for a restart, so
 * whatever the second window knows must have come from the file.
 */
#include "accessibility/Announcer.h"
#include "pages/log/LogModel.h"
#include "pages/network/NetworkPage.h"
#include "pages/network/SavedBoards.h"
#include "tests/support/LoopbackOnly.h"
#ifndef _WIN32
#include "tests/link/SerialBoards.h"
#endif
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;

namespace {

// openNetworkPage() compares this tab's caption before clicking it, so a change in the order of
// tabs fails there and not in some later check.
constexpr int kNetworkTab = 5;
constexpr int kBoardTab = 2;
// An upper bound, not a delay: the waits that use it return as soon as the search button is
// enabled again.
constexpr int kScanWaitMs = 20000;

QByteArray record(const QByteArray &id, const QByteArray &name)
{
    return R"({"variables": {"temperature": 24}, "id": ")" + id + R"(", "name": ")" + name
        + R"(", "hardware": "esp8266", "connected": true})";
}

// The peers of a test on 127.0.0.2, .3, ... on one port: in-process servers,
// or simulator processes, whose output has a line per request.
class Boards
{
public:
    // With 0 the first add() settles the port and later peers share it. addSimulated() passes
    // m_port on as it is and never learns another, so simulators need a real port here.
    explicit Boards(quint16 port = 0)
        : m_port(port)
    { }
    ~Boards()
    {
        for (Peer &peer : m_peers) {
            if (peer.process) {
                // Waiting after the kill means the process has gone, and its port with it, before
                // the next row starts simulators on the same one. In-process servers go with their
                // unique_ptr.
                peer.process->kill();
                peer.process->waitForFinished();
            }
        }
    }

    void add(const QByteArray &address, const QByteArray &body, Behaviour behaviour = Behaviour::Reply)
    {
        Peer peer;
        peer.server = std::make_unique<TestHttpServer>(address, m_port);
        peer.server->setReply(200, body);
        peer.server->setBehaviour(behaviour);
        // Read back because 0 may have been asked for; from here on every peer is on one port,
        // which is what the page's single port box needs.
        m_port = peer.server->port();
        m_peers.push_back(std::move(peer));
    }
    // korvane-board with its own id and name, on m_port.
    bool addSimulated(const QByteArray &address, const QByteArray &id, const QByteArray &name)
    {
#ifdef KORVANE_BOARD_EXE
        // Held locally until the simulator is known to listen: on an early return the QProcess
        // destructor kills it, and no half-started peer takes up an index.
        Peer peer;
        peer.process = std::make_unique<QProcess>();
        peer.process->start(QStringLiteral(KORVANE_BOARD_EXE),
                            {"--address", address, "--port", QString::number(m_port), "--id", id, "--name", name});
        // Its first line says it listens.
        while (!peer.process->canReadLine())
            if (!peer.process->waitForReadyRead(10000))
                return false;
        // Reading the line also takes it out of the output, so requests() later counts request
        // lines alone.
        if (!peer.process->readLine().startsWith("Listening on "))
            return false;
        m_peers.push_back(std::move(peer));
        return true;
#else
        // Built without the simulator's path, this returns false and the caller's QVERIFY fails
        // the row instead of passing it untested.
        Q_UNUSED(address)
        Q_UNUSED(id)
        Q_UNUSED(name)
        return false;
#endif
    }
    quint16 port() const
    {
        return m_port;
    }
    // Peers are numbered from 0 in the order they were added, whichever kind they are.
    int requests(int i)
    {
        Peer &peer = m_peers.at(i);
        if (peer.server)
            return peer.server->requestCount();
        // A wait of 0 takes in what has already arrived without blocking, so the count can trail a
        // request just sent; tests expecting a new one poll with QTRY_COMPARE. Lines read are
        // gone, hence the running total in the peer.
        while (peer.process->canReadLine() || peer.process->waitForReadyRead(0))
            if (peer.process->canReadLine() && peer.process->readLine().size() > 0)
                ++peer.logged;
        return peer.logged;
    }

private:
    // Either server or process is set, never both: requests() takes a null server to mean a
    // simulator.
    struct Peer {
        std::unique_ptr<TestHttpServer> server;
        std::unique_ptr<QProcess> process;
        int logged = 0;
    };
    quint16 m_port;
    std::vector<Peer> m_peers;
};

} // namespace

// QtTest runs init() and cleanup() around each data row as well as each test, so no row finds a
// board that another one saved.
class NetworkTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The saved list goes to a home of the test's own.
        m_home = std::make_unique<QTemporaryDir>();
#ifdef _WIN32
        // Windows names the profile's folders itself, whatever the environment
        // says: Qt's folders for tests stand in.
        QStandardPaths::setTestModeEnabled(true);
        // The test folders outlive a run, so a list left by an interrupted one would otherwise
        // show up as extra rows.
        QFile::remove(SavedBoards::defaultPath());
#else
        // XDG_CONFIG_HOME would take precedence over HOME, so it is removed too. The comparison
        // below then stops the test before it can touch the user's own list.
        qputenv("HOME", m_home->path().toLocal8Bit());
        qunsetenv("XDG_CONFIG_HOME");
        QCOMPARE(SavedBoards::defaultPath(), m_home->filePath(QStringLiteral(".config/korvane/boards.json")));
#endif
        m_listPath = SavedBoards::defaultPath();
    }
    void cleanup()
    {
        // The window goes before the folder that holds its list. This also runs after a failed
        // check has ended a test early.
        m_form.reset();
#ifdef _WIN32
        QFile::remove(m_listPath);
#endif
        m_home.reset();
    }

    // Three boards, a listener that never answers and a server that is no
    // board: the scan lists the three by name, «Выбрать» fills the boxes and
    // reads the record, «Запомнить» keeps it for the next run, which still
    // starts with the preset host.
    void findsChoosesAndRemembersBoards_data()
    {
        QTest::addColumn<bool>("simulated");
        QTest::newRow("servers") << false;
#ifndef _WIN32
        QTest::newRow("korvane-board on 8080") << true;
#endif
    }
    void findsChoosesAndRemembersBoards()
    {
        QFETCH(bool, simulated);
        ENTER_LOOPBACK_ONLY();
        // The servers can share any free port, but a simulator is told its port on the command
        // line, so one is fixed for that row.
        Boards boards(simulated ? 8080 : 0);
        for (const QByteArray n : {"2", "3", "4"}) {
            if (simulated)
                QVERIFY(boards.addSimulated("127.0.0." + n, "id" + n, "board" + n));
            else
                boards.add("127.0.0." + n, record("id" + n, "board" + n));
        }
        // These two are in-process servers in both rows, and as peers 3 and 4 they are counted by
        // the loop over requests() below.
        boards.add("127.0.0.5", {}, Behaviour::NeverAnswer);
        boards.add("127.0.0.6", "<html>a router</html>");

        openWindow();
        // No peer listens here: the search starts from this address and has to find its
        // neighbours.
        RunningWindow::retype(m_form->host, QStringLiteral("127.0.0.1"));
        RunningWindow::retype(m_form->portBox, QString::number(boards.port()));
        openNetworkPage();
        QTest::mouseClick(button("findBoards"), Qt::LeftButton);
        // The button is disabled while a search runs, so its return marks the end, including the
        // wait for the peer that never answers.
        QTRY_VERIFY_WITH_TIMEOUT(button("findBoards")->isEnabled(), kScanWaitMs);

        // By column the tests read 0 as the name, 1 the id, 3 the address, 4 the port or rate, and
        // 6 whether the board is saved.
        QCOMPARE(column(0), (QStringList {"board2", "board3", "board4"}));
        QCOMPARE(column(1), (QStringList {"id2", "id3", "id4"}));
        QCOMPARE(column(3), (QStringList {"127.0.0.2", "127.0.0.3", "127.0.0.4"}));
        QCOMPARE(column(6), (QStringList {"нет", "нет", "нет"}));
        // Heard as well as shown, wherever the focus is.
        QCOMPARE(Announcer::of(m_form->window)->text(), QStringLiteral("Поиск окончен, найдено плат: 3"));
        // One request each, also for the silent peer and the one that is no board: the search
        // neither repeats a question nor skips an address.
        for (int i = 0; i < 5; ++i)
            QTRY_COMPARE(boards.requests(i), 1);
        // Beside the queue: the URL box never saw the scan; the log has a row per board.
        QVERIFY(m_form->url->text().isEmpty());
        QCOMPARE(m_form->window->findChild<LogModel *>()->rowCount(), 3);

        const int row = rowOf(QStringLiteral("127.0.0.3"));
        table()->setCurrentCell(row, 0);
        QTest::mouseClick(button("chooseBoard"), Qt::LeftButton);
        QCOMPARE(m_form->host->text(), QStringLiteral("127.0.0.3"));
        QCOMPARE(m_form->portBox->text(), QString::number(boards.port()));
        QTRY_COMPARE(boards.requests(1), 2);
        QTRY_VERIFY(m_form->reply->text().contains(QStringLiteral("\"name\": \"board3\"")));
        // Still one each from the search, 1 + 1 = 2, so choosing a board left its neighbours
        // alone.
        QCOMPARE(boards.requests(0) + boards.requests(2), 2);
        QCOMPARE(m_form->url->text(), QStringLiteral("http://127.0.0.3:%1/").arg(boards.port()));
        QTRY_VERIFY(m_form->find<QLineEdit>(QStringLiteral("recordLine"))
                        ->text()
                        .startsWith(QStringLiteral("id: id3, name: board3, ")));

        QTest::mouseClick(button("rememberBoard"), Qt::LeftButton);
        QCOMPARE(table()->item(row, 6)->text(), QStringLiteral("да"));
        QVERIFY(QFile::exists(m_listPath));

        // The first window is gone before the second is made, so the board can reach the new table
        // through the file alone.
        m_form.reset();
        openWindow();
        QCOMPARE(m_form->host->text(), QStringLiteral("192.168.4.1"));
        QCOMPARE(m_form->portBox->text(), QStringLiteral("8080"));
        openNetworkPage();
        QCOMPARE(column(0), QStringList {"board3"});
        QCOMPARE(column(1), QStringList {"id3"});
        QCOMPARE(column(3), QStringList {"127.0.0.3"});
        QCOMPARE(column(4), QStringList {QString::number(boards.port())});
        QCOMPARE(column(6), QStringList {"да"});
        QVERIFY(!column(5).first().isEmpty());
        // The count has not moved since the choice: opening the page with a saved board sends that
        // board nothing.
        QCOMPARE(boards.requests(1), 2);
    }

    // A saved board, chosen each way a user may: the boxes take its address
    // as typed text does, and its record is read once.
    void choosesARow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << "button";
        QTest::newRow("Enter") << "Enter";
        QTest::newRow("double-click") << "double-click";
    }
    void choosesARow()
    {
        QFETCH(QString, how);
        ENTER_LOOPBACK_ONLY();
        TestHttpServer board("127.0.0.2");
        board.setReply(200, record("9", "porch"));
        // The home folder is new and empty, and QFile creates no folders, so the path has to be
        // made before the list can be written.
        QVERIFY(QDir().mkpath(QFileInfo(m_listPath).absolutePath()));
        QFile file(m_listPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            QJsonDocument(
                QJsonObject {{"boards",
                              QJsonArray {QJsonObject {
                                  {"host", "127.0.0.2"}, {"port", board.port()}, {"id", "9"}, {"name", "porch"}}}}})
                .toJson());
        // Closing flushes the bytes; the window opened next must find the whole list.
        file.close();

        openWindow();
        openNetworkPage();
        QCOMPARE(column(0), QStringList {"porch"});
        // visualRect() answers in viewport coordinates, so the clicks go to the viewport and not
        // to the table. The first click makes the row current, which the button and Enter rely on.
        const QRect cell = table()->visualRect(table()->model()->index(0, 0));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
        if (how == u"button")
            QTest::mouseClick(button("chooseBoard"), Qt::LeftButton);
        else if (how == u"Enter")
            QTest::keyClick(table(), Qt::Key_Return);
        else
            QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(m_form->host->text(), QStringLiteral("127.0.0.2"));
        QCOMPARE(m_form->portBox->text(), QString::number(board.port()));
        QTRY_COMPARE(m_form->reply->text(), QString::fromLatin1(record("9", "porch")));
        // In the double-click row the cell has been clicked before the double-click itself, so a
        // count of 1 also shows that a plain click asks nothing.
        QCOMPARE(board.requestCount(), 1);
        QCOMPARE(board.lastRequest().target, QByteArray("/"));
    }

    // A click during a scan goes out at once; «Остановить» ends the scan.
    void scanHoldsNoClickAndStops()
    {
        ENTER_LOOPBACK_ONLY();
        // Every address of the namespace takes the connection and says nothing.
        TestHttpServer silent("0.0.0.0");
        silent.setBehaviour(Behaviour::NeverAnswer);
        // On a port of its own: the search stays busy with the silent port while the click must
        // reach this one.
        TestHttpServer board("127.0.0.1");
        board.setReply(200, record("1", "here"));

        openWindow();
        RunningWindow::retype(m_form->host, QStringLiteral("127.0.0.1"));
        RunningWindow::retype(m_form->portBox, QString::number(silent.port()));
        openNetworkPage();
        // By keyboard: the focus goes on to «Остановить», not back to the host box.
        QVERIFY(QTest::qWaitForWindowActive(m_form->window));
        button("findBoards")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button("findBoards"), Qt::Key_Space);
        QCOMPARE(button("stopScan")->hasFocus(), true);
        // Waits until the search has a question open, so that what follows really happens during
        // it.
        QTRY_VERIFY(silent.requestCount() > 0);
        auto *progress = m_form->find<QProgressBar>(QStringLiteral("scanProgress"));
        QVERIFY(progress->text().startsWith(QStringLiteral("осталось ")));

        RunningWindow::retype(m_form->portBox, QString::number(board.port()));
        openTab(kBoardTab);
        QTest::mouseClick(m_form->find<QPushButton>(QStringLiteral("refreshRecord")), Qt::LeftButton);
        QTRY_COMPARE(m_form->reply->text(), QString::fromLatin1(record("1", "here")));
        // The search is still running when the record has arrived, so the click did not wait for
        // its end.
        QVERIFY(!button("findBoards")->isEnabled());

        openNetworkPage();
        button("stopScan")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button("stopScan"), Qt::Key_Space);
        QTRY_VERIFY(button("findBoards")->isEnabled());
        QCOMPARE(button("findBoards")->hasFocus(), true);
        // A bound and not an exact figure, as the number of addresses asked before the stop
        // depends on timing.
        QVERIFY(silent.requestCount() <= 64);
        QCOMPARE(table()->rowCount(), 0);
        // Addresses never asked are dropped from the count too: a stopped search has none left,
        // just like a finished one.
        QCOMPARE(progress->text(), QStringLiteral("осталось 0"));
    }

    // What a board calls itself cannot hide or turn round the text beside it.
    void showsHostileNamesEscaped()
    {
        ENTER_LOOPBACK_ONLY();
        Boards boards;
        // The doubled backslashes put JSON escapes into the record, so the parsed name holds a
        // real U+202E, a carriage return and a line feed.
        boards.add("127.0.0.2", record("1", "evil\\u202Egnp.exe\\r\\n"));
        boards.add("127.0.0.3", record(QByteArray(300, '7'), "x"));
        openWindow();
        RunningWindow::retype(m_form->host, QStringLiteral("127.0.0.1"));
        RunningWindow::retype(m_form->portBox, QString::number(boards.port()));
        openNetworkPage();
        QTest::mouseClick(button("findBoards"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(button("findBoards")->isEnabled(), kScanWaitMs);
        // The board sent 202E and the table shows 202e: the text was parsed and escaped anew, not
        // passed through as it came.
        QCOMPARE(column(0), (QStringList {"evil\\u202egnp.exe\\u000d\\u000a", "x"}));
        // Of the 300 digits 64 are kept and the ellipsis comes on top, 65 characters in all.
        QCOMPARE(column(1), (QStringList {"1", QString(64, u'7') + u'…'}));
    }

    // «Запомнить» of a board not seen yet asks it for its record first, and
    // saves the address whether it answers or not.
    void remembersABoardNotSeenYet_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("name");
        QTest::newRow("answers") << true << "kitchen";
        QTest::newRow("off") << false << "";
    }
    void remembersABoardNotSeenYet()
    {
        QFETCH(bool, answers);
        ENTER_LOOPBACK_ONLY();
        TestHttpServer board("127.0.0.2");
        board.setReply(200, record("5", "kitchen"));
        // In the "off" row the server still runs, but the window is given another port, so its
        // request count must stay 0.
        const quint16 port = answers ? board.port() : TestHttpServer::closedPort();
        openWindow();
        RunningWindow::retype(m_form->host, QStringLiteral("127.0.0.2"));
        RunningWindow::retype(m_form->portBox, QString::number(port));
        openNetworkPage();
        QTest::mouseClick(button("rememberBoard"), Qt::LeftButton);
        QTRY_COMPARE(table()->rowCount(), 1);
        // Compared without a further wait: the row may appear only when the question is over, with
        // the name already in it or empty for good.
        QTEST(column(0).first(), "name");
        QCOMPARE(column(6), QStringList {"да"});
        QCOMPARE(board.requestCount(), answers ? 1 : 0);

        QTest::mouseClick(button("forgetBoard"), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), 1); // nothing selected yet
        table()->setCurrentCell(0, 0);
        QTest::mouseClick(button("forgetBoard"), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), 0);
        // A new window shows that the board has gone from the file and not just from the table.
        m_form.reset();
        openWindow();
        openNetworkPage();
        QCOMPARE(table()->rowCount(), 0);
    }

    // A hostile list file: the page shows what it can, at most 1,000 rows,
    // sends nothing, and writes the file only when a board is forgotten.
    void readsAHostileListFile()
    {
        QJsonArray many;
        // The first three entries are unusable: a host of ten million characters, no host, and
        // wrong types.
        many.append(QJsonObject {{"host", QString(10'000'000, u'h')}, {"port", 80}});
        many.append(QJsonObject {{"port", 80}});
        many.append(QJsonObject {{"host", 5}, {"port", "x"}});
        for (int i = 0; i < 10'000; ++i)
            many.append(QJsonObject {
                {"host", QStringLiteral("127.0.1.%1").arg(i % 250 + 1)}, {"port", 1000 + i}, {"name", "n"}});
        QVERIFY(QDir().mkpath(QFileInfo(m_listPath).absolutePath()));
        QFile file(m_listPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = QJsonDocument(QJsonObject {{"boards", many}}).toJson();
        file.write(bytes);
        file.close();

        openWindow();
        openNetworkPage();
        // Unusable entries take no place among the 1,000: row 0 is i = 0 with port 1000, and row
        // 999 is i = 999 with port 1999.
        QCOMPARE(table()->rowCount(), 1000);
        QCOMPARE(table()->item(0, 4)->text(), QStringLiteral("1000"));
        QCOMPARE(table()->item(999, 4)->text(), QStringLiteral("1999"));
        QVERIFY(m_form->url->text().isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Byte for byte the same: loading a list that was cut to size must not write the shorter
        // one back.
        QCOMPARE(file.readAll(), bytes);
        file.close();

        table()->setCurrentCell(0, 0);
        QTest::mouseClick(button("forgetBoard"), Qt::LeftButton);
        QCOMPARE(table()->rowCount(), 999);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // What is saved is the list as loaded less one, 1000 - 1 = 999; entries past the limit are
        // not carried over.
        QCOMPARE(QJsonDocument::fromJson(file.readAll())["boards"].toArray().size(), 999);
    }

    // The serial ports are listed beside the boards; «Выбрать» on one puts
    // its name and the rate into the boxes and reads the record over it.
    void listsSerialPortsAndChoosesOne()
    {
#ifdef _WIN32
        QSKIP("needs a pseudo-terminal");
#else
        SimulatedBoard simulator({QStringLiteral("--serial"), QStringLiteral("--name"), QStringLiteral("kitchen")});
        const struct {
            QString path;
        } board {simulator.where};
        QVERIFY(board.path.startsWith(u"/dev/"));
        // Stands in for the system's list of ports. The two numbers come out in the table as four
        // hex digits each, so 0x0043 keeps its zeros in "USB 2341:0043".
        openWindow([&board] {
            return QList<Serial::PortEntry> {{board.path, QStringLiteral("Arduino Uno"), 0x2341, 0x0043}};
        });
        openNetworkPage();
        const int row = rowOf(board.path);
        QVERIFY(row >= 0);
        QCOMPARE(table()->item(row, 0)->text(), QStringLiteral("Arduino Uno"));
        QCOMPARE(table()->item(row, 2)->text(), QStringLiteral("USB 2341:0043"));
        QCOMPARE(table()->item(row, 4)->text(), QStringLiteral("115200"));
        table()->setCurrentCell(row, 0);
        QTest::mouseClick(button("chooseBoard"), Qt::LeftButton);
        QCOMPARE(m_form->host->text(), board.path);
        QCOMPARE(m_form->portBox->text(), QStringLiteral("115200"));
        QVERIFY(m_form->settle());
        QCOMPARE(m_form->url->text(), QStringLiteral("serial:%1 /").arg(board.path));
        // The name from the port list gives way to the one the board reports. The row is looked up
        // again on each try, as the macro evaluates the whole expression anew.
        QTRY_COMPARE(table()->item(rowOf(board.path), 0)->text(), QStringLiteral("kitchen"));
#endif
    }

private:
    // The machine's own serial ports are left out: the cases here know
    // which rows there are to be.
    void openWindow(NetworkPage::PortLister ports = [] { return QList<Serial::PortEntry>(); })
    {
        // The new window is built before the assignment would drop an old one, so tests that
        // restart call m_form.reset() first.
        m_form = std::make_unique<RunningWindow>(RunningWindow::shortTimeouts());
        m_form->find<NetworkPage>(QStringLiteral("networkPage"))->setPortLister(std::move(ports));
    }
    void openTab(int index)
    {
        QTabBar *bar = m_form->tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        QCOMPARE(m_form->tabs->currentIndex(), index);
    }
    void openNetworkPage()
    {
        QCOMPARE(m_form->tabs->tabText(kNetworkTab), QStringLiteral("Сеть"));
        openTab(kNetworkTab);
    }
    QTableWidget *table() const
    {
        return m_form->find<QTableWidget>(QStringLiteral("boardTable"));
    }
    // Widgets are looked up by object name on every call, since a test may have replaced the
    // window in between.
    QPushButton *button(const char *name) const
    {
        return m_form->find<QPushButton>(QString::fromLatin1(name));
    }
    // Gives the first row with this address, whatever its port, or -1. For a serial port the
    // address is its device path.
    int rowOf(const QString &host) const
    {
        for (int row = 0; row < table()->rowCount(); ++row)
            if (table()->item(row, 3)->text() == host)
                return row;
        return -1;
    }
    // A column's texts, in address order.
    QStringList column(int index) const
    {
        QList<QPair<QString, QString>> rows;
        for (int row = 0; row < table()->rowCount(); ++row)
            rows.append({table()->item(row, 3)->text() + u':' + table()->item(row, 4)->text(),
                         table()->item(row, index)->text()});
        std::sort(rows.begin(), rows.end());
        QStringList texts;
        for (const auto &row : rows)
            texts << row.second;
        return texts;
    }

    std::unique_ptr<QTemporaryDir> m_home;
    QString m_listPath;
    // Null between tests. As the last member it is also destroyed first, before the folder its
    // list is in.
    std::unique_ptr<RunningWindow> m_form;
};

// The window needs the QApplication this macro creates. The moc file is included because a class
// with Q_OBJECT is defined in this source file.
QTEST_MAIN(NetworkTest)
#include "tst_network.moc"
