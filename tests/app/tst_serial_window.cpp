/*
 * Works the program's window with mouse and keys against boards on serial ports, then checks the
 * reply, URL and status boxes, the log rows and the bytes the board took in. Two boards running
 * the same sketch and a window for each live as long as the class; they serve the row-by-row
 * comparison of serial with HTTP, in which the pin state left by one row carries into the next.
 * The other tests make a board and a window of their own. Input goes through the same widgets a
 * user touches, and settle() is waited for before results are read.
 */
#include "pages/log/LogModel.h"
#include "tests/link/SerialBoards.h"
#include "tests/support/RunningWindow.h"
#include "widgets/Led.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QListWidget>
#include <QSerialPort>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Given to both shared boards, so that the same command gets the same reply from each. The rows
// for "Плата" name temperature and led, which must therefore stay here.
const QStringList kSketch {"--name",     "kitchen",     "--variable", "temperature=24",
                           "--variable", "humidity=40", "--function", "led=1"};
// Each number completes the object name of a row in the window: 12 gives gpioRow12.
constexpr int kPins[] = {0, 2, 4, 5, 12, 13, 14, 15, 16};

// One user action: on page `tab`, text typed into `box` (if any), then a
// click on `button`, both found under `panel`.
struct Action {
    // Qt asks for a public default constructor in a type named in Q_DECLARE_METATYPE, and the
    // constructor below keeps the compiler from supplying one.
    Action() = default;
    // Trailing arguments may be left out: {0, row, "read"} is a plain click, while {2,
    // "boardPage", "readVariable", {}, {}, "temperature"} passes over box and text to reach the
    // table row.
    Action(int tab, const QString &panel, const QString &button, const QString &box = {}, const QString &text = {},
           const QString &selectVariable = {})
        : tab(tab)
        , panel(panel)
        , button(button)
        , box(box)
        , text(text)
        , selectVariable(selectVariable)
    { }

    // Place on the tab strip, counted from 0: the rows below use 0 for pins and the IR code, 1 for
    // the remote's keys and 2 for "Плата".
    int tab = 0;
    QString panel;
    QString button;
    // Empty when nothing is to be typed; text is then ignored.
    QString box;
    QString text;
    QString selectVariable; // "Плата": the table row picked first
};

// The search is kept to one panel because names such as read and write1 recur in each GPIO row.
// Null comes back when the panel or the widget is not found: act() turns that into false, while
// tests that click the result directly count on the name being there.
QWidget *under(const RunningWindow &w, const QString &panel, const QString &name)
{
    QWidget *parent = w.find<QWidget>(panel);
    return parent ? parent->findChild<QWidget *>(name) : nullptr;
}

// Goes in a fixed order: page, text, table row, button. The first widget not found ends it with
// false, and the steps already taken stay taken. It reports nothing itself, so callers put it in
// QVERIFY.
bool act(const RunningWindow &w, const Action &action)
{
    QTabBar *bar = w.tabs->tabBar();
    // A click at the middle of the tab, in the strip's own coordinates, takes the path of a user's
    // click, which setting the index would bypass.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(action.tab).center());
    if (!action.box.isEmpty()) {
        auto *box = qobject_cast<QLineEdit *>(under(w, action.panel, action.box));
        if (!box)
            return false;
        RunningWindow::retype(box, action.text);
    }
    if (!action.selectVariable.isEmpty()) {
        auto *table = qobject_cast<QTableView *>(under(w, action.panel, QStringLiteral("variableTable")));
        if (!table)
            return false;
        // Starting at row 0, column 0 compares the first column only, and the 1 stops at the first
        // hit. The table must already list the variable, or the action fails here.
        const QModelIndexList found = table->model()->match(table->model()->index(0, 0), Qt::DisplayRole,
                                                            action.selectVariable, 1, Qt::MatchExactly);
        if (found.isEmpty())
            return false;
        table->setCurrentIndex(found.first());
    }
    QWidget *button = under(w, action.panel, action.button);
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton);
    return w.settle();
}

// Leaves the log page on top, so a test that clicks on another page afterwards has to turn to it
// first, as act() does.
void showLog(const RunningWindow &w)
{
    QTabBar *bar = w.tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
}

// The log's rows, newest first, as "URL | outcome".
QStringList logRows(const RunningWindow &w)
{
    showLog(w); // its views are made when it is first shown
    auto *list = w.find<QGroupBox>(QStringLiteral("logPage"))->findChild<QTreeView *>(QStringLiteral("logList"));
    QStringList rows;
    // A missing list gives no rows, which the callers' comparisons then refuse.
    for (int r = 0; list && r < list->model()->rowCount(); ++r) {
        rows << list->model()->index(r, LogModel::Request).data().toString() + QStringLiteral(" | ")
                + list->model()->index(r, LogModel::Outcome).data().toString();
    }
    return rows;
}

// Limits short enough for a test to wait them out.
MainWindow::Settings shortLimits()
{
    // Starts from the window's short timeouts and replaces two serial limits. The 1 s stall is the
    // figure expected in "нет данных 1 с", so both change together; the total is longer, so that a
    // silent board runs into the stall first.
    MainWindow::Settings settings = RunningWindow::shortTimeouts();
    settings.serial.stallTimeout = 1s;
    settings.serial.totalTimeout = 3s;
    return settings;
}

// The boxes that hold host and port number over the network take the device path and the rate
// here. Both are typed, so a test that needs the rate box untouched retypes the host alone.
void pointAtPort(const RunningWindow &w, const QString &port, const QString &rate = QStringLiteral("115200"))
{
    RunningWindow::retype(w.host, port);
    RunningWindow::retype(w.portBox, rate);
}

} // namespace

// Lets an Action travel through addColumn and QFETCH. The macro has to stand outside any namespace
// and ahead of the first use as a column.
Q_DECLARE_METATYPE(Action)

// The window with a board on a serial port: the same controls, pages and
// queue as over the network, each path written as PATH and CR.
class SerialWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Qt Test runs the slots in the order declared. One ending in _data is no test: it fills the
    // rows for the slot of the same name.
    void answersAsOverHttp_data();
    void answersAsOverHttp();
    void sendsOneCommandAtATimeInTheOrderAsked();
    void testAsksForTheRecord();
    void aLogRowSendsAgainToItsPort();
    void lampsAndGraphFollowTheLines();
    void thePortIsLetGoWhenTheBoxesNameAnother();
    void aPulledCableEndsTheCommandAndLosesNoRow();
    void saysWhyNothingCame_data();
    void saysWhyNothingCame();
    void saysWhenThePortBoxHoldsNoRate();
    void closingDuringAWaitEndsItAtOnce();

private:
    // The boards are declared ahead of the windows, so that destruction in reverse order also
    // takes each window before its board.
    std::unique_ptr<SimulatedBoard> m_serialBoard;
    std::unique_ptr<SimulatedBoard> m_httpBoard;
    std::unique_ptr<RunningWindow> m_serial;
    std::unique_ptr<RunningWindow> m_http;
};

// A failed check here keeps Qt Test from running the tests of the class, and the message then
// shows what the board gave in place of its address.
void SerialWindowTest::initTestCase()
{
    m_serialBoard = std::make_unique<SimulatedBoard>(QStringList {"--serial"} + kSketch);
    QVERIFY2(m_serialBoard->where.startsWith(u"/dev/"), qPrintable(m_serialBoard->where));
    // Port 0 is asked for and the number really in use read back through port(), where 0 counts as
    // failure.
    m_httpBoard = std::make_unique<SimulatedBoard>(QStringList {"--port", "0"} + kSketch);
    QVERIFY2(m_httpBoard->port() != 0, qPrintable(m_httpBoard->where));
    m_serial = std::make_unique<RunningWindow>(shortLimits());
    pointAtPort(*m_serial, m_serialBoard->where);
    m_http = std::make_unique<RunningWindow>(shortLimits());
    m_http->pointAt(m_httpBoard->port());
}

void SerialWindowTest::cleanupTestCase()
{
    // Windows go first, so that neither is still using a board when that board ends.
    m_serial.reset();
    m_http.reset();
    m_serialBoard.reset();
    m_httpBoard.reset();
}

// Makes 116 rows: 7 for each of 9 pins, one IR code, 49 remote keys and 3 for "Плата".
void SerialWindowTest::answersAsOverHttp_data()
{
    QTest::addColumn<Action>("action");

    // In this order on both boards, so that their pins agree.
    for (int pin : kPins) {
        const QString row = QStringLiteral("gpioRow%1").arg(pin);
        // The pin is read after each write, so both levels come back through the reply, and it
        // ends as an input before the analog value is written.
        for (const char *button : {"modeOut", "write1", "read", "write0", "read", "modeIn"})
            QTest::addRow("GPIO%d %s", pin, button) << Action {0, row, QString::fromLatin1(button)};
        QTest::addRow("GPIO%d analog", pin) << Action {0, row, "analogWrite", "analogValue", "100"};
    }
    QTest::newRow("IR code") << Action {0, "irRow", "irSend", "irCode", "20DF10EF"};
    for (int key = 1; key <= 49; ++key)
        QTest::addRow("remote key %d", key) << Action {1, "remotePage", QStringLiteral("key%1").arg(key)};
    // The record fills the table of variables from which the next row picks temperature, so this
    // row has to come before it.
    QTest::newRow("Плата Обновить") << Action {2, "boardPage", "refreshRecord"};
    QTest::newRow("Плата Прочитать") << Action {2, "boardPage", "readVariable", {}, {}, "temperature"};
    QTest::newRow("Плата Вызвать") << Action {2, "boardPage", "callFunction", "functionName", "led"};
}

// The same reply, without the CR LF a line ends with, and the same path.
void SerialWindowTest::answersAsOverHttp()
{
    QFETCH(Action, action);

    // Both windows act before anything is compared. A row that fails in a comparison thus still
    // leaves the two boards with the same pins for the rows after it.
    QVERIFY(act(*m_http, action));
    QVERIFY(act(*m_serial, action));
    const QString httpPrefix = QStringLiteral("http://127.0.0.1:%1").arg(m_httpBoard->port());
    QVERIFY2(m_http->url->text().startsWith(httpPrefix), qPrintable(m_http->url->text()));
    // The network window supplies the expected path: with its prefix cut off, a URL ending in
    // /digital/4/1 leaves exactly that, which the serial window must show after the port and a
    // space.
    const QString path = m_http->url->text().mid(httpPrefix.size());
    QCOMPARE(m_serial->url->text(), QStringLiteral("serial:") + m_serialBoard->where + u' ' + path);
    // Checked first because the next comparison adds CR LF to the serial text, and is only
    // meaningful if the HTTP reply ends that way.
    QVERIFY2(m_http->reply->text().endsWith(u"}\r\n"), qPrintable(m_http->reply->text()));
    QCOMPARE(m_serial->reply->text() + QStringLiteral("\r\n"), m_http->reply->text());
    // value(0) gives an empty string for an empty log, so the comparison fails instead of reading
    // past the end.
    QCOMPARE(logRows(*m_serial).value(0), m_serial->url->text() + QStringLiteral(" | ответ"));
    // The page's own reading of the reply.
    if (action.tab == 2) {
        const auto *httpPage = m_http->find<QGroupBox>(QStringLiteral("boardPage"));
        const auto *serialPage = m_serial->find<QGroupBox>(QStringLiteral("boardPage"));
        // The title names the board, so it is held against the port and not against the other
        // window.
        QCOMPARE(serialPage->title(), QStringLiteral("Плата ") + m_serialBoard->where);
        // Both windows have gone through the same rows, so the boxes this row did not touch must
        // agree as well.
        for (const char *box : {"recordLine", "readResult", "returnValue"})
            QCOMPARE(serialPage->findChild<QLineEdit *>(box)->text(), httpPage->findChild<QLineEdit *>(box)->text());
    }
}

// Clicked faster than the board answers: each command waits its turn and goes whole.
void SerialWindowTest::sendsOneCommandAtATimeInTheOrderAsked()
{
    // Made before the window and so destroyed after it, an order the other tests with a board of
    // their own keep too.
    SimulatedBoard board({"--serial"});
    RunningWindow w(shortLimits());
    pointAtPort(w, board.where);
    // There is deliberately no settle() between the clicks: with one, each command would be over
    // before the next was asked, and the queue would go untested.
    for (const char *button : {"modeOut", "write1", "read", "write0", "read"})
        QTest::mouseClick(under(w, QStringLiteral("gpioRow4"), QString::fromLatin1(button)), Qt::LeftButton);
    QVERIFY(w.settle());
    // The reply left standing belongs to the last read, after write0, hence 0; the read after
    // write1 would have given 1.
    QCOMPARE(w.reply->text(), QStringLiteral(R"({"return_value": 0, "id": "1", "name": "aRest", "connected": true})"));
    // The board's log spells a CR as the four characters \x0D and puts each command on its own
    // line. The first line, two bare CRs, comes ahead of any path and appears once for all five
    // commands. QTRY_COMPARE allows for a log that lags behind the window.
    QTRY_COMPARE(board.log(),
                 QByteArray("\\x0D\\x0D\n/mode/4/o\\x0D\n/digital/4/1\\x0D\n/digital/4\\x0D\n"
                            "/digital/4/0\\x0D\n/digital/4\\x0D\n"));
    const QString port = QStringLiteral("serial:") + board.where;
    // The clicks in reverse, as the newest row is on top. Comparing the whole list also rules out
    // a lost or doubled row.
    QCOMPARE(logRows(w),
             (QStringList {port + " /digital/4 | ответ", port + " /digital/4/0 | ответ", port + " /digital/4 | ответ",
                           port + " /digital/4/1 | ответ", port + " /mode/4/o | ответ"}));
}

// No ping on a serial line: "Тест" writes CR alone and shows the record, which fills "Плата".
void SerialWindowTest::testAsksForTheRecord()
{
    SimulatedBoard board(QStringList {"--serial"} + kSketch);
    RunningWindow w(shortLimits());
    pointAtPort(w, board.where);
    QTest::mouseClick(w.testButton, Qt::LeftButton);
    QVERIFY(w.settle());
    // The URL is the port alone, with no space and no path after it.
    QCOMPARE(w.url->text(), QStringLiteral("serial:") + board.where);
    QVERIFY2(w.reply->text().startsWith(uR"({"variables": {"temperature": 24)"), qPrintable(w.reply->text()));
    // The second line is a CR with nothing before it, unlike "Обновить", which writes a slash and
    // CR.
    QTRY_COMPARE(board.log(), QByteArray("\\x0D\\x0D\n\\x0D\n"));
    const auto *page = w.find<QGroupBox>(QStringLiteral("boardPage"));
    QCOMPARE(page->title(), QStringLiteral("Плата ") + board.where);
    const auto *table = page->findChild<QTableView *>(QStringLiteral("variableTable"));
    QVERIFY(table);
    // The two variables of kSketch; led is a function and has no row here.
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(logRows(w).value(0), QStringLiteral("serial:") + board.where + QStringLiteral(" | ответ"));
}

// Sends one command by its button and once more from its log row. The board must get the same path
// twice, and the log must gain a second row instead of changing the first.
void SerialWindowTest::aLogRowSendsAgainToItsPort()
{
    SimulatedBoard board({"--serial"});
    RunningWindow w(shortLimits());
    pointAtPort(w, board.where);
    QTest::mouseClick(under(w, QStringLiteral("gpioRow4"), QStringLiteral("write1")), Qt::LeftButton);
    QVERIFY(w.settle());
    // logRows() also turns to the log page, and the list looked up next exists only once that page
    // has been shown.
    QCOMPARE(logRows(w).size(), 1);
    auto *list = w.find<QGroupBox>(QStringLiteral("logPage"))->findChild<QTreeView *>(QStringLiteral("logList"));
    const QModelIndex first = list->model()->index(0, LogModel::Request);
    list->setCurrentIndex(first);
    // Read by its path alone, as a row from the board the boxes name; no
    // curl line repeats it.
    QCOMPARE(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("/digital/4/1"));
    QVERIFY(!list->findChild<QAction *>(QStringLiteral("copyCurl"))->isEnabled());
    list->findChild<QAction *>(QStringLiteral("resend"))->trigger();
    QVERIFY(w.settle());
    const QString row = QStringLiteral("serial:") + board.where + QStringLiteral(" /digital/4/1 | ответ");
    QCOMPARE(logRows(w), (QStringList {row, row}));
    QTRY_COMPARE(board.log(), QByteArray("\\x0D\\x0D\n/digital/4/1\\x0D\n/digital/4/1\\x0D\n"));
}

// A pin written lights its lamp; "График" watches a variable and a pin in
// rounds, each path written alone, and its table holds what the lines said.
void SerialWindowTest::lampsAndGraphFollowTheLines()
{
    SimulatedBoard board({"--serial", "--variable", "temperature=21"});
    RunningWindow w(shortLimits());
    pointAtPort(w, board.where);
    // Also leaves GPIO5 at 1, the value the graph's table is expected to show further down.
    QVERIFY(act(w, {0, "gpioRow5", "write1"}));
    QVERIFY(qobject_cast<Led *>(under(w, QStringLiteral("gpioRow5"), QStringLiteral("led")))->isLit());

    // The record tells the window which variables the board has, and temperature must be among the
    // choices on the graph page.
    QVERIFY(act(w, {2, "boardPage", "refreshRecord"}));
    QTabBar *bar = w.tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
    auto *choices = w.find<QListWidget>(QStringLiteral("watchChoices"));
    QVERIFY(choices);
    for (const QString &name : {QStringLiteral("temperature"), QStringLiteral("GPIO5")}) {
        const QList<QListWidgetItem *> items = choices->findItems(name, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(name));
        // Space ticks the current item of the list, so focus and current item are set before the
        // key is pressed.
        choices->setFocus();
        choices->setCurrentItem(items.first());
        QTest::keyClick(choices, Qt::Key_Space);
    }
    auto *interval = w.find<QDoubleSpinBox>(QStringLiteral("watchInterval"));
    interval->setFocus();
    interval->selectAll();
    // Written in the spin box's own locale, because the box accepts only that decimal sign: 0.2 is
    // typed as 0,2 where a comma is used.
    QTest::keyClicks(interval, interval->locale().toString(0.2, 'f', 1));
    // Leaving the box ends the edit, so the new interval is in force before the start button is
    // clicked.
    QTest::keyClick(interval, Qt::Key_Tab);
    QTest::mouseClick(w.find<QPushButton>(QStringLiteral("startWatch")), Qt::LeftButton);
    auto *latest = w.find<QTableWidget>(QStringLiteral("latestValues"));
    // The row count is tested first, since item() is null for a row that is not there yet.
    QTRY_VERIFY_WITH_TIMEOUT(latest->rowCount() == 2 && latest->item(1, 3)->text().toInt() >= 3, 20000);
    QTest::mouseClick(w.find<QPushButton>(QStringLiteral("stopWatch")), Qt::LeftButton);
    QVERIFY(w.settle());

    QCOMPARE(latest->item(0, 0)->text(), QStringLiteral("temperature"));
    QCOMPARE(latest->item(0, 1)->text(), QStringLiteral("21"));
    QCOMPARE(latest->item(1, 0)->text(), QStringLiteral("GPIO5"));
    QCOMPARE(latest->item(1, 1)->text(), QStringLiteral("1"));
    // The log ends in a newline, so the last piece is empty and the loop below stops short of it.
    // Pieces 0 to 2 are the opening CRs, the write and the record; from 3 on, odd places hold
    // temperature and even ones the pin. More than 8 pieces means at least five watched reads.
    const QList<QByteArray> wire = board.log().split('\n');
    QVERIFY2(wire.size() > 8, board.log().constData());
    QCOMPARE(wire.mid(0, 3), (QList<QByteArray> {"\\x0D\\x0D", "/digital/5/1\\x0D", "/\\x0D"}));
    for (qsizetype i = 3; i + 1 < wire.size(); ++i)
        QCOMPARE(wire[i], i % 2 ? QByteArray("/temperature\\x0D") : QByteArray("/digital/5\\x0D"));
}

// Once the host box names another board, another program may open the port.
void SerialWindowTest::thePortIsLetGoWhenTheBoxesNameAnother()
{
    ScriptedBoard board(ScriptedBoard::recordOnly);
    RunningWindow w(shortLimits());
    pointAtPort(w, board.path);
    QTest::mouseClick(w.testButton, Qt::LeftButton);
    QVERIFY(w.settle());
    QVERIFY(w.reply->text().startsWith(u'{'));
    QSerialPort other(board.path);
    // QSerialPort opens a port for itself alone, so this fails while the window holds it. Without
    // this check the last line would prove nothing.
    QVERIFY(!other.open(QIODevice::ReadWrite));
    // No button is clicked after this: the edit alone has to make the window let go of the port.
    RunningWindow::retype(w.host, QStringLiteral("127.0.0.1"));
    // Evaluated again once true: an open port counts.
    QTRY_VERIFY(other.isOpen() || other.open(QIODevice::ReadWrite));
}

// The board goes mid-reply (the simulator killed once it has the command):
// the command ends at once with what came, every command asked has its row,
// and the next opens the port again.
void SerialWindowTest::aPulledCableEndsTheCommandAndLosesNoRow()
{
    // A record long enough to be under way when the board goes.
    QStringList args {"--serial"};
    // One arg() fills both marks, so i = 7 gives variable7=7.
    for (int i = 0; i < 1500; ++i)
        args << "--variable" << QStringLiteral("variable%1=%1").arg(i);
    SimulatedBoard board(args);
    RunningWindow w(shortLimits());
    pointAtPort(w, board.where);
    // This command runs to its end, so its row is the oldest of the three and its outcome is a
    // reply.
    QTest::mouseClick(under(w, QStringLiteral("gpioRow4"), QStringLiteral("write1")), Qt::LeftButton);
    QVERIFY(w.settle());
    QTabBar *bar = w.tabs->tabBar();
    // The page is turned by hand because act() would wait for the reply, and the two commands
    // below must be asked while the first is still under way.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QTest::mouseClick(under(w, QStringLiteral("boardPage"), QStringLiteral("refreshRecord")), Qt::LeftButton);
    QTest::mouseClick(w.testButton, Qt::LeftButton);
    // This ending means the record's command has arrived and nothing after it: the write ends in 1
    // and CR, and the queued test would add a line with a bare CR.
    QTRY_VERIFY(board.log().endsWith("/\\x0D\n"));
    board.kill();
    QVERIFY(w.settle());
    const QString port = QStringLiteral("serial:") + board.where;
    // Newest first: the queued test, which finds no port to open; the record, cut off; the
    // finished write. The middle row is checked at its two ends only, leaving open what stands
    // between them.
    const QStringList rows = logRows(w);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.value(0), port + QStringLiteral(" | нет порта ") + board.where);
    QVERIFY2(rows.value(1).startsWith(port + QStringLiteral(" / | ")) && rows.value(1).endsWith(u"порт закрыт"),
             qPrintable(rows.value(1)));
    QCOMPARE(rows.value(2), port + QStringLiteral(" /digital/4/1 | ответ"));
    // The status line speaks for the last command, so it names the missing port and not the cut
    // reply.
    QVERIFY2(w.find<StatusLine>(QStringLiteral("statusLine"))->text().startsWith(QStringLiteral("нет порта ")),
             qPrintable(w.find<StatusLine>(QStringLiteral("statusLine"))->text()));
}

void SerialWindowTest::saysWhyNothingCame_data()
{
    QTest::addColumn<QString>("port"); // null: the scripted board's
    QTest::addColumn<QString>("status");

    // A null string marks this row because the board's path is known only once the test has made
    // the board. The expected text stops before the time, which differs from run to run.
    QTest::newRow("silence") << QString() << QStringLiteral("нет данных 1 с в ");
    QTest::newRow("no such port") << QStringLiteral("/dev/ttyKORVANE9")
                                  << QStringLiteral("нет порта /dev/ttyKORVANE9 в ");
}

// The reply box keeps what it held; the status line says why, with the time.
void SerialWindowTest::saysWhyNothingCame()
{
    QFETCH(QString, port);
    QFETCH(QString, status);
    ScriptedBoard board(ScriptedBoard::recordOnly);
    RunningWindow w(shortLimits());
    pointAtPort(w, port.isNull() ? board.path : port);
    // The scripted board answers the test button but leaves a pin read without a reply.
    QTest::mouseClick(under(w, QStringLiteral("gpioRow13"), QStringLiteral("read")), Qt::LeftButton);
    QVERIFY(w.settle());
    // The window is new and its reply box was empty, so keeping what it held means staying empty.
    QCOMPARE(w.reply->text(), QString());
    const QString said = w.find<StatusLine>(QStringLiteral("statusLine"))->text();
    QVERIFY2(said.startsWith(status), qPrintable(said));
}

// The preset 8080 left in the port box is no rate: the port opens at 115200, and the line says so.
void SerialWindowTest::saysWhenThePortBoxHoldsNoRate()
{
    SimulatedBoard board({"--serial"});
    RunningWindow w(shortLimits());
    // Only the host is typed; pointAtPort() would put a rate in the other box.
    RunningWindow::retype(w.host, board.where);
    QTest::mouseClick(under(w, QStringLiteral("gpioRow13"), QStringLiteral("read")), Qt::LeftButton);
    QVERIFY(w.settle());
    // The command is still answered; only the status line mentions the rate.
    QCOMPARE(w.reply->text(), QStringLiteral(R"({"return_value": 0, "id": "1", "name": "aRest", "connected": true})"));
    QCOMPARE(w.find<StatusLine>(QStringLiteral("statusLine"))->text(),
             QStringLiteral("«8080» не скорость порта: 115200 бод"));
}

// Closed while a silent board holds a command and more wait: nothing waits
// out the board's limits (3 s for its record, 10 s without a byte).
void SerialWindowTest::closingDuringAWaitEndsItAtOnce()
{
    ScriptedBoard board(ScriptedBoard::silent);
    RunningWindow w; // the program's own limits
    pointAtPort(w, board.path);
    for (int i = 0; i < 20; ++i)
        QTest::mouseClick(under(w, QStringLiteral("gpioRow5"), QStringLiteral("read")), Qt::LeftButton);
    // Shows that the port is open and the window now waits on the board. These are raw bytes, not
    // the spelled-out form of the simulator's log; value(0) is empty until something arrives.
    QTRY_COMPARE(board.arrived().value(0), QByteArray("\r\r"));
    QElapsedTimer clock;
    clock.start();
    w.window->close();
    // Inside the timed span, so that taking the window's objects apart counts as well as closing
    // it.
    w.owner.reset();
    const qint64 ms = clock.elapsed();
    qInfo("closed in %lld ms", ms);
    // The bound equals the shorter of the two limits, so sitting out even one of them fails the
    // test.
    QVERIFY2(ms < 3000, qPrintable(QString::number(ms) + " ms"));
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included after it, as
// the next line does.
QTEST_MAIN(SerialWindowTest)
#include "tst_serial_window.moc"
