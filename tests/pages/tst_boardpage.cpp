/*
 * Drives the board page of a running window with clicks and keys against a local HTTP server that
 * plays the board. A test sets the replies, acts on the page, waits for the window to settle, then
 * compares what the page shows with the requests the server recorded. Server, sketch and window
 * are made anew for each data row, so request counts start from zero. The server answers from a
 * copy of the sketch, so a changed reply counts only after it is served again. Two tests rebuild
 * server and window after entering a loopback-only environment, where the reachability test can be
 * run with and without an echo.
 */
#include "pages/log/LogModel.h"
#include "tests/pages/ExampleSketch.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The end of a reply, from the id on: it closes the outer brace that the text before it opened.
// "{\"temperature\": 25, " + kTail is thus a whole JSON object with its CR LF.
const QByteArray kTail = "\"id\": \"1\", \"name\": \"aRest\", \"hardware\": \"esp8266\", \"connected\": true}"
                         "\r\n";

} // namespace

class BoardTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row, but after the _data function that makes the rows.
    // The server has to exist before makeWindow(), which points the window at its port.
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_sketch = ExampleSketch();
        m_sketch.serveOn(*m_server);
        makeWindow();
    }

    // The window goes first, as it is the server's client and may still have exchanges under way.
    void cleanup()
    {
        m_form.reset();
        m_server.reset();
    }

    // Rows are expected sorted by name, not in the order of the reply: the sketch sends
    // temperature first and the table shows humidity first. The sketch's record is read here
    // before init() has run, so it is the member's default.
    void refreshShowsTheRecord_data()
    {
        QTest::addColumn<QByteArray>("root");
        QTest::addColumn<QString>("recordLine");
        QTest::addColumn<QStringList>("rows"); // name=value, in the table's order
        QTest::addColumn<QString>("asItCame"); // null: the table is shown instead

        QTest::newRow("the sketch's variables")
            << m_sketch.record << "id: 1, name: aRest, hardware: esp8266, переменных: 2"
            << QStringList {"humidity=40", "temperature=24"} << QString();
        // Strings lose their quotes, null and booleans show as their JSON words, and an object
        // shows as compact JSON, with the blanks of the reply gone.
        QTest::newRow("values of every kind")
            << QByteArray("{\"variables\": {\"t\": 21.5, \"s\": \"on air\", \"b\": true, \"n\": null, \"big\": "
                          "-2147483648, \"o\": {\"x\": [1, 2]}}, "
                          + kTail)
            << "id: 1, name: aRest, hardware: esp8266, переменных: 6"
            << QStringList {"b=true", "big=-2147483648", "n=null", "o={\"x\":[1,2]}", "s=on air", "t=21.5"}
            << QString();
        QTest::newRow("no variables, 2.9.7")
            << QByteArray("{\"variables\": {}, " + kTail) << "id: 1, name: aRest, hardware: esp8266, переменных нет"
            << QStringList {} << QString();
        QTest::newRow("no variables, 2.1.1, no hardware")
            << QByteArray("{\"variables\": { }, \"id\": \"1\", \"name\": \"aRest\", \"connected\": true}\r\n")
            << "id: 1, name: aRest, переменных нет" << QStringList {} << QString();
        // Valid JSON that Qt's parser refuses: shown, each number as written.
        QTest::newRow("numbers out of range")
            << QByteArray("{\"variables\": {\"big\": 1e999, \"wide\": 18446744073709551616, \"tiny\": -1e-999}, "
                          + kTail)
            << "id: 1, name: aRest, hardware: esp8266, переменных: 3"
            << QStringList {"big=1e999", "tiny=-1e-999", "wide=18446744073709551616"} << QString();
        // With no id, name or hardware to show, the line is the count alone, with no comma left in
        // front of it.
        QTest::newRow("a record of variables alone")
            << QByteArray("{\"variables\": {\"x\": 1}}") << "переменных: 1" << QStringList {"x=1"} << QString();

        // Which message is due depends on how far the reply gets: an object without a variables
        // object gets the first, while text that does not parse, and an array at the top, get the
        // second.
        const QString notRecord
            = QStringLiteral("Ответ не запись платы: в нём нет объекта variables; он показан как пришёл");
        const QString notJson = QStringLiteral("Ответ не JSON; он показан как пришёл");
        const QByteArray id = "{\"id\": \"1\", \"name\": \"aRest\", \"hardware\": \"esp8266\", \"connected\": true}"
                              "\r\n";
        // A sound object that lacks variables, so it is shown as text, its final line break
        // included.
        QTest::newRow("the id reply") << id << notRecord << QStringList {} << QString::fromLatin1(id);
        QTest::newRow("variables not an object")
            << QByteArray("{\"variables\": [1, 2]}") << notRecord << QStringList {} << "{\"variables\": [1, 2]}";
        QTest::newRow("a JSON array") << QByteArray("[1, 2]") << notJson << QStringList {} << "[1, 2]";
        // Plain ASCII: how other bytes read is the system's encoding, which the road's tests check.
        QTest::newRow("not JSON") << QByteArray("<html>Hello</html>") << notJson << QStringList {}
                                  << "<html>Hello</html>";
        QTest::newRow("broken JSON, cut short") << QByteArray("{\"variables\": {\"temperature\": 2") << notJson
                                                << QStringList {} << "{\"variables\": {\"temperature\": 2";
        QTest::newRow("empty") << QByteArray() << notJson << QStringList {} << "";
    }

    void refreshShowsTheRecord()
    {
        QFETCH(QByteArray, root);
        QFETCH(QString, recordLine);
        QFETCH(QStringList, rows);
        QFETCH(QString, asItCame);
        m_sketch.record = root;
        // serveOn() copies the sketch into the handler, so without this call the server would go
        // on sending the record it was given in init().
        m_sketch.serveOn(*m_server);

        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // One request in all: making the window and opening the page must not have sent any.
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->lastRequest().target, QByteArray("/"));
        QCOMPARE(m_form->url->text(), QString::fromLatin1(m_server->baseUrl()) + "/");
        // The reply box holds no more than its maxLength(), so a longer reply is compared by its
        // head.
        QCOMPARE(m_form->reply->text(), QString::fromUtf8(root).left(m_form->reply->maxLength()));
        QCOMPARE(m_record->text(), recordLine);
        QCOMPARE(tableRows(), rows);
        // Table and text box share one place: these two checks together demand that exactly one of
        // them is visible.
        QCOMPARE(m_table->isVisible(), asItCame.isNull());
        QCOMPARE(m_asItCame->isVisible(), !asItCame.isNull());
        // A plain text box takes CR LF for the line break it shows.
        if (!asItCame.isNull())
            QCOMPARE(m_asItCame->toPlainText(),
                     QString(asItCame).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

    // A variable of 16 MiB: its row and the read result show its head and
    // its size, and the name read goes whole.
    void aLongValueIsCutToWhatCanBeRead()
    {
        // The JSON around the value takes 107 bytes, so with 200 held back the whole body stays
        // just under 16 MiB.
        const QByteArray value(16 * 1024 * 1024 - 200, 'v');
        m_sketch.record = "{\"variables\": {\"long\": \"" + value + "\", \"x\": 1}, " + kTail;
        m_sketch.temperature = m_sketch.record;
        m_sketch.serveOn(*m_server);
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        // Polls with the event loop running, as a body of this size may take a while to arrive and
        // be shown.
        QTRY_COMPARE(m_table->model()->rowCount(), 2);
        // The Russian locale groups the digits with no-break spaces, so 16777016 is expected as 16
        // 777 016.
        const QString size = QLocale(QLocale::Russian).toString(value.size());
        const QString shown = QString(2000, u'v') + QStringLiteral("… (всего %1 байт)").arg(size);
        // The parentheses around the list keep its commas from being taken for the macro's own.
        QCOMPARE(tableRows(), (QStringList {"long=" + shown, "x=1"}));

        m_sketch.humidity = "{\"long\": \"" + value + "\"}";
        // The sketch's own handler knows no /long and would answer it with the record, so this one
        // sends the humidity reply, which holds the long value here, for that target.
        m_server->setHandler([sketch = m_sketch](int fd, const TestHttpServer::Request &request) {
            TestHttpServer::writeAll(fd,
                                     "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"
                                         + (request.target == "/long" ? sketch.humidity : sketch.record));
        });
        // Row 0 is "long", which sorts before "x".
        m_table->setCurrentIndex(m_table->model()->index(0, 0));
        QTest::mouseClick(m_read, Qt::LeftButton);
        QTRY_COMPARE(m_server->requestCount(), 2);
        QCOMPARE(m_server->lastRequest().target, QByteArray("/long"));
        QTRY_COMPARE(m_readResult->text(), "long: " + shown);
    }

    // A record after a reply that was not one brings the table back, and no
    // reply at all leaves what was shown and says so.
    void theNextRefreshReplacesWhatWasShown()
    {
        m_sketch.record = "not a record";
        m_sketch.serveOn(*m_server);
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QVERIFY(m_asItCame->isVisible());

        // A new ExampleSketch supplies the original record, as the member's was overwritten above.
        m_sketch.record = ExampleSketch().record;
        m_sketch.serveOn(*m_server);
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QVERIFY(m_table->isVisible());
        QVERIFY(!m_asItCame->isVisible());
        QCOMPARE(tableRows(), (QStringList {"humidity=40", "temperature=24"}));

        // Nothing listens on this port, so the connection is refused at once and the test need not
        // wait for a timeout.
        RunningWindow::retype(m_form->portBox, QString::number(TestHttpServer::closedPort()));
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QCOMPARE(m_record->text(), QStringLiteral("Плата не ответила"));
        // The old rows stay although the port now names another address: failing to get a reply is
        // no reason to empty the table.
        QCOMPARE(tableRows(), (QStringList {"humidity=40", "temperature=24"}));
    }

    // The row numbers follow the sorted table: 0 is humidity, 1 is temperature. Only the row that
    // was read may change, so each expected list also holds the other variable's old value.
    void readingOneVariableUpdatesItsRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("readResult");
        QTest::newRow("temperature, changed")
            << 1 << QByteArray("{\"temperature\": 25, " + kTail) << QByteArray("/temperature")
            << QStringList {"humidity=40", "temperature=25"} << "temperature: 25";
        QTest::newRow("humidity, a fraction")
            << 0 << QByteArray("{\"humidity\": 40.25, " + kTail) << QByteArray("/humidity")
            << QStringList {"humidity=40.25", "temperature=24"} << "humidity: 40.25";
        // 1e999 does not fit a double; it has to reach both the row and the result as it was
        // written.
        QTest::newRow("temperature, out of range")
            << 1 << QByteArray("{\"temperature\": 1e999, " + kTail) << QByteArray("/temperature")
            << QStringList {"humidity=40", "temperature=1e999"} << "temperature: 1e999";
        // The row keeps 24, and the result quotes the reply without its closing CR LF.
        QTest::newRow("a reply without the variable")
            << 1 << QByteArray("{\"variables\": {}, " + kTail) << QByteArray("/temperature")
            << QStringList {"humidity=40", "temperature=24"}
            << "В ответе нет temperature: {\"variables\": {}, \"id\": \"1\", \"name\": \"aRest\", \"hardware\": "
               "\"esp8266\", \"connected\": true}";
        // The result is a single line, so the run of two line breaks between the words becomes one
        // space.
        QTest::newRow("a reply that is not JSON")
            << 0 << QByteArray("oops\r\n\r\nmore") << QByteArray("/humidity")
            << QStringList {"humidity=40", "temperature=24"} << "В ответе нет humidity: oops more";
    }

    void readingOneVariableUpdatesItsRow()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, target);
        QFETCH(QStringList, rows);
        QFETCH(QString, readResult);
        // The refresh fills the table with the sketch's own values first. The new reply is put in
        // place after it, so a changed row can come from the read alone.
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        if (target == "/temperature")
            m_sketch.temperature = reply;
        else
            m_sketch.humidity = reply;
        m_sketch.serveOn(*m_server);

        // The row picked as a user would: a click on its name.
        QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {},
                          m_table->visualRect(m_table->model()->index(row, 0)).center());
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // The refresh is the first request and the read the second: a click on the row by itself
        // sends nothing.
        QCOMPARE(m_server->requestCount(), 2);
        QCOMPARE(m_server->lastRequest().target, target);
        QCOMPARE(m_form->url->text(), QString::fromLatin1(m_server->baseUrl() + target));
        QCOMPARE(tableRows(), rows);
        QCOMPARE(m_readResult->text(), readResult);
        // This line still comes from the refresh; a reply to one variable must not rewrite it.
        QCOMPARE(m_record->text(), QStringLiteral("id: 1, name: aRest, hardware: esp8266, переменных: 2"));
    }

    // From the keyboard: arrows pick the row, Enter on it reads it.
    void enterOnARowReadsIt()
    {
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // Both values differ from the record's 40 and 24, so the final rows show that both reads
        // reached the table.
        m_sketch.humidity = "{\"humidity\": 41, " + kTail;
        m_sketch.temperature = "{\"temperature\": 23, " + kTail;
        m_sketch.serveOn(*m_server);
        m_table->setFocus(Qt::TabFocusReason);
        // Down has to land on row 1, temperature, so row 0 must already be current once the table
        // has the focus.
        QTest::keyClick(m_table, Qt::Key_Down);
        QTest::keyClick(m_table, Qt::Key_Return);
        QVERIFY(m_form->settle());
        QCOMPARE(m_server->lastRequest().target, QByteArray("/temperature"));
        QTest::keyClick(m_table, Qt::Key_Up);
        // Key_Enter is the keypad's key and Key_Return above the main one; both have to read the
        // row.
        QTest::keyClick(m_table, Qt::Key_Enter);
        QVERIFY(m_form->settle());
        QCOMPARE(m_server->lastRequest().target, QByteArray("/humidity"));
        QCOMPARE(tableRows(), (QStringList {"humidity=41", "temperature=23"}));
        // One refresh and two reads: a key press that read its row twice would show here.
        QCOMPARE(m_server->requestCount(), 3);
    }

    void readingWithNoReplySaysSo()
    {
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // Changed after the refresh, so that the table has a row to read while the board no longer
        // answers.
        RunningWindow::retype(m_form->portBox, QString::number(TestHttpServer::closedPort()));
        m_table->setCurrentIndex(m_table->model()->index(1, 0));
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // The message names the path that was asked for, and the row keeps the value it had.
        QCOMPARE(m_readResult->text(), QStringLiteral("Плата не ответила на /temperature"));
        QCOMPARE(tableRows(), (QStringList {"humidity=40", "temperature=24"}));
    }

    // A box the page writes is read by Tab without its text selected, so
    // that a screen reader reads the text and not that it is selected.
    void tabIntoAShownBoxSelectsNothing()
    {
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // An empty box has nothing to select, so without text the last check would pass for the
        // wrong reason.
        QVERIFY(!m_record->text().isEmpty());
        m_refresh->setFocus(Qt::TabFocusReason);
        // A real Tab key is needed: a QLineEdit by default selects its whole text when Tab brings
        // the focus, and that is what must not happen here.
        QTest::keyClick(m_refresh, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), m_record);
        QVERIFY(m_record->isReadOnly());
        QCOMPARE(m_record->selectedText(), QString());
    }

    // With no refresh before it the table is empty, so there is no current row to take a name
    // from.
    void readWithNoRowSendsNothing()
    {
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QCOMPARE(m_server->requestCount(), 0);
    }

    // Name and parameters go as typed; only what cannot stand in a request
    // line is encoded, by the road, once.
    void theFunctionCallSendsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("urlPath");   // as the URL box shows it
        QTest::addColumn<QByteArray>("target"); // as the request line carries it
        QTest::newRow("led 1") << "led"
                               << "1"
                               << "/led?params=1" << QByteArray("/led?params=1");
        QTest::newRow("no parameters") << "led"
                                       << ""
                                       << "/led?params=" << QByteArray("/led?params=");
        QTest::newRow("space") << "led"
                               << "1 2"
                               << "/led?params=1 2" << QByteArray("/led?params=1%202");
        // Encoded as UTF-8, two bytes to a letter: the first, ж, becomes %D0%B6. The URL box keeps
        // the letters readable.
        QTest::newRow("non-ASCII") << "led"
                                   << "жёлтый"
                                   << "/led?params=жёлтый"
                                   << QByteArray("/led?params=%D0%B6%D1%91%D0%BB%D1%82%D1%8B%D0%B9");
        // "%31" must neither be decoded to "1" nor have its percent sign encoded to "%2531", and
        // "&", "=", "?" and "+" stay as they are.
        QTest::newRow("URL characters as typed")
            << "led"
            << "a&b=c?d%31+e"
            << "/led?params=a&b=c?d%31+e" << QByteArray("/led?params=a&b=c?d%31+e");
        // QString::arg() would replace "%1" and "%2" if the typed text were used as its pattern.
        // "%%" is no valid escape and still goes out untouched.
        QTest::newRow("placeholders stay") << "led%1"
                                           << "%1%2%%"
                                           << "/led%1?params=%1%2%%" << QByteArray("/led%1?params=%1%2%%");
        QTest::newRow("slash in the name") << "a/b"
                                           << "1"
                                           << "/a/b?params=1" << QByteArray("/a/b?params=1");
        // The name's own "?" already starts the query, and the one before params is sent all the
        // same, as part of it.
        QTest::newRow("question mark in the name") << "led?x"
                                                   << "1"
                                                   << "/led?x?params=1" << QByteArray("/led?x?params=1");
        QTest::newRow("space in the name") << "my led"
                                           << "1"
                                           << "/my led?params=1" << QByteArray("/my%20led?params=1");
        // What follows "#" is the URL's fragment, which no client sends.
        QTest::newRow("# in the parameters") << "led"
                                             << "#ff0000"
                                             << "/led?params=#ff0000" << QByteArray("/led?params=");
        // The fragment starts inside the name, so the parameters are lost along with the rest of
        // it.
        QTest::newRow("# in the name") << "le#d"
                                       << "1"
                                       << "/le#d?params=1" << QByteArray("/le");
        QTest::newRow("no name") << ""
                                 << "1"
                                 << "/?params=1" << QByteArray("/?params=1");
    }

    void theFunctionCallSendsWhatWasTyped()
    {
        QFETCH(QString, name);
        QFETCH(QString, params);
        QFETCH(QString, urlPath);
        QFETCH(QByteArray, target);
        RunningWindow::typeOver(m_function, name);
        RunningWindow::typeOver(m_params, params);
        QTest::mouseClick(m_call, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_server->lastRequest().target, target);
        QCOMPARE(m_form->url->text(), QString::fromLatin1(m_server->baseUrl()) + urlPath);
        // The call must leave both fields as typed, neither cleared nor replaced by their encoded
        // form.
        QCOMPARE(m_function->text(), name);
        QCOMPARE(m_params->text(), params);
    }

    void theReturnValueIsShown_data()
    {
        // These rows use m_sketch before init() has reset it for them. That works because the test
        // before this one changes none of its replies; one that did would have its replies show up
        // here.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1") << m_sketch.led << false << "return_value: 1";
        QTest::newRow("negative") << QByteArray("{\"return_value\": -7, " + kTail) << false << "return_value: -7";
        // 2^64 is one more than the largest unsigned 64-bit integer, so the digits have to be
        // taken from the reply's text.
        QTest::newRow("2^64") << QByteArray("{\"return_value\": 18446744073709551616, " + kTail) << false
                              << "return_value: 18446744073709551616";
        QTest::newRow("the record") << m_sketch.record << false
                                    << QStringLiteral("В ответе нет return_value: ")
                + QString::fromLatin1(m_sketch.record).trimmed();
        // The quoted part is cut to 120 characters: 119 of the reply and the ellipsis.
        QTest::newRow("a long reply, its head")
            << QByteArray(300, 'x') << false
            << QStringLiteral("В ответе нет return_value: ") + QString(119, u'x') + u'…';
        QTest::newRow("not JSON") << QByteArray("Error") << false << "В ответе нет return_value: Error";
        QTest::newRow("empty") << QByteArray() << false << "В ответе нет return_value: ответ пуст";
        // The reply is not sent at all here: the flag moves the window to a closed port instead.
        QTest::newRow("no reply") << QByteArray() << true << "Плата не ответила";
    }

    void theReturnValueIsShown()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, refused);
        QFETCH(QString, shown);
        m_sketch.led = reply;
        m_sketch.serveOn(*m_server);
        // Done after init() has pointed the window at the server, so it overrides that port for
        // this row alone.
        if (refused)
            RunningWindow::retype(m_form->portBox, QString::number(TestHttpServer::closedPort()));
        RunningWindow::typeOver(m_function, QStringLiteral("led"));
        RunningWindow::typeOver(m_params, QStringLiteral("1"));
        QTest::mouseClick(m_call, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QCOMPARE(m_returnValue->text(), shown);
    }

    // Asked for while a slow exchange runs, each waits its turn, and each
    // reply goes where it was asked for.
    void severalAtOnceTakeTheirOwnReplies()
    {
        // Fills the table, so that the variables have rows to be picked below.
        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // The 300 ms on /temperature hold the first read open while the timer, due after 50 ms,
        // adds more requests behind it.
        m_server->setHandler([sketch = m_sketch](int fd, const TestHttpServer::Request &request) {
            if (request.target == "/temperature")
                std::this_thread::sleep_for(300ms);
            TestHttpServer::writeAll(fd,
                                     "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + sketch.answerTo(request.target));
        });
        // Set beforehand, as the call button is pressed from the timer, where nothing is typed.
        m_function->setText(QStringLiteral("led"));
        m_params->setText(QStringLiteral("1"));
        // The read button of another page's row for pin 13, which asks for /digital/13: requests
        // of both pages share the order checked below.
        QWidget *commandsRead = m_form->find<QWidget>("gpioRow13")->findChild<QPushButton *>("read");
        // Not input: a timer and an assistive client's press run while the window waits.
        QTimer::singleShot(50, m_call, [&] {
            // click() emits the button's signal directly and sends no mouse event, so it works
            // while the first read is still waiting.
            m_call->click();
            static_cast<QPushButton *>(commandsRead)->click();
            // This settles from within the timer's callback, itself run by the event loop of the
            // wait outside. A QVERIFY that fails here leaves the lambda only, though the test
            // still counts as failed.
            QVERIFY(m_form->settle());
            // The row is changed only after the earlier requests are done, so the first read must
            // have kept its own name, temperature.
            m_table->setCurrentIndex(m_table->model()->index(0, 0));
            m_read->click();
            QVERIFY(m_form->settle());
        });
        m_table->setCurrentIndex(m_table->model()->index(1, 0));
        QTest::mouseClick(m_read, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // The refresh, two variable reads, one function call and one pin read make five.
        QTRY_COMPARE(m_server->requestCount(), 5);
        QList<QByteArray> targets;
        for (const auto &r : m_server->requests())
            targets << r.target;
        // The order of asking, although /temperature was the slowest to answer: the later requests
        // neither overtook it nor were dropped.
        QCOMPARE(targets, (QList<QByteArray> {"/", "/temperature", "/led?params=1", "/digital/13", "/humidity"}));
        // The last read wins the box; the temperature it showed before has been replaced.
        QCOMPARE(m_readResult->text(), QStringLiteral("humidity: 40"));
        QCOMPARE(m_returnValue->text(), QStringLiteral("return_value: 1"));
        QCOMPARE(tableRows(), (QStringList {"humidity=40", "temperature=24"}));
        QCOMPARE(m_record->text(), QStringLiteral("id: 1, name: aRest, hardware: esp8266, переменных: 2"));
    }

    // The record "Тест" fetched fills the page as "Обновить" would, marked as
    // that board's; a reply from another board clears it.
    void theRecordTestFetchedIsTheBoards()
    {
        ENTER_LOOPBACK_ONLY();
        // Has to come after entering: the server and window from init() belong to the outside.
        inside();
        QTest::mouseClick(m_form->testButton, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // The record came with the test's own request; the page must not ask for it a second time.
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(m_form->reply->text(), QString::fromLatin1(m_sketch.record));
        QCOMPARE(tableRows(), (QStringList {"humidity=40", "temperature=24"}));
        const QString board = QStringLiteral("127.0.0.1:%1").arg(m_server->port());
        // Host and port together name the board in the title.
        QCOMPARE(m_form->find<QGroupBox>("boardPage")->title(), QStringLiteral("Плата ") + board);

        // The same board's reply to a typed URL leaves it be.
        RunningWindow::paste(m_form->url, QString::fromLatin1(m_server->baseUrl()) + "/digital/5");
        QVERIFY(m_form->settle());
        QCOMPARE(tableRows(), (QStringList {"humidity=40", "temperature=24"}));

        // On the same host but another port, so the port alone is enough to make it another board.
        TestHttpServer other;
        RunningWindow::paste(m_form->url, QString::fromLatin1(other.baseUrl()) + "/");
        QVERIFY(m_form->settle());
        // Pasting the URL sent the request; no button was pressed.
        QCOMPARE(other.requestCount(), 1);
        QCOMPARE(m_table->model()->rowCount(), 0);
        QCOMPARE(m_record->text(), QString());
        QCOMPARE(m_form->find<QGroupBox>("boardPage")->title(), QStringLiteral("Плата"));
    }

    // With the example sketch: both variables read and led called with 1,
    // with no URL typed, and each of these and a failed "Тест" in the log.
    void theExampleSketchFromTheBoardPageAlone()
    {
        // With echoes ignored the reachability test fails before any HTTP request, which the zero
        // count below confirms. The page then has to work without a successful test.
        ENTER_LOOPBACK_ONLY(.echoIgnored = true);
        inside();
        QTest::mouseClick(m_form->testButton, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QCOMPARE(m_server->requestCount(), 0);

        QTest::mouseClick(m_refresh, Qt::LeftButton);
        QVERIFY(m_form->settle());
        // Humidity is read first and temperature second, so the result box ends with temperature.
        for (int row : {0, 1}) {
            // Column 1 is the value's cell: a click there has to pick the row just as one on the
            // name does.
            QTest::mouseClick(m_table->viewport(), Qt::LeftButton, {},
                              m_table->visualRect(m_table->model()->index(row, 1)).center());
            QTest::mouseClick(m_read, Qt::LeftButton);
            QVERIFY(m_form->settle());
        }
        m_function->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(m_function, QStringLiteral("led"));
        QTest::keyClick(m_function, Qt::Key_Tab);
        // Typed into whatever has the focus, so this also checks that Tab leads from the
        // function's name to its parameters and on to the call button.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(m_form->settle());
        QCOMPARE(QApplication::focusWidget(), m_call);
        QTest::keyClick(m_call, Qt::Key_Space);
        QVERIFY(m_form->settle());

        QCOMPARE(tableRows(), (QStringList {"humidity=40", "temperature=24"}));
        QCOMPARE(m_readResult->text(), QStringLiteral("temperature: 24"));
        QCOMPARE(m_returnValue->text(), QStringLiteral("return_value: 1"));

        QTabBar *bar = m_form->tabs->tabBar();
        // Tab 3 is the log page.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        QVERIFY(m_form->settle());
        auto *log = m_form->find<QTreeView>("logList");
        QVERIFY(log->isVisible());
        QStringList rows;
        // Request and outcome are joined with a blank to make one string per log row.
        for (int r = 0; r < log->model()->rowCount(); ++r)
            rows << log->model()->index(r, LogModel::Request).data().toString() + u' '
                    + log->model()->index(r, LogModel::Outcome).data().toString();
        const QString base = QString::fromLatin1(m_server->baseUrl());
        // Newest first: the call made last is at the top and the failed test, made before all of
        // them, at the bottom.
        QCOMPARE(rows,
                 (QStringList {base + "/led?params=1 HTTP 200", base + "/temperature HTTP 200",
                               base + "/humidity HTTP 200", base + "/ HTTP 200", "Тест 127.0.0.1 нет эха за 1 мс"}));
    }

    // The lists hold object names in the order Tab should visit them. The box for a reply shown as
    // it came is not among them, as the table stands in its place.
    void tabWalksBothPagesInReadingOrder_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("Плата") << 2 << QStringList {"refreshRecord",  "recordLine",   "variableTable",
                                                    "readVariable",   "readResult",   "functionName",
                                                    "functionParams", "callFunction", "returnValue"};
        QTest::newRow("Журнал") << 3 << QStringList {"logList", "logReply", "logJson"};
    }

    void tabWalksBothPagesInReadingOrder()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, order);
        // QApplication::focusWidget() is null while no window is active, and the loop below uses
        // it without a check.
        QVERIFY(QTest::qWaitForWindowActive(m_form->window));
        QTabBar *bar = m_form->tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        QVERIFY(m_form->settle());
        // The walk starts on the tab bar, so the first Tab must enter the page at its first
        // control.
        bar->setFocus(Qt::TabFocusReason);
        QStringList walked;
        // One step more than there are names: nine controls take ten presses, and the last shows
        // where the focus goes on leaving the page.
        for (int i = 0; i <= order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(m_form->settle());
            walked << QApplication::focusWidget()->objectName();
        }
        // After the page's last control the focus goes to the host box, which lies outside both
        // pages.
        QCOMPARE(walked, order + QStringList {"hostBox"});
    }

private:
    // The window's probe and exchanges run in threads it starts, and the
    // server's in one of its own: both made again here, inside the namespace.
    void inside()
    {
        m_server = std::make_unique<TestHttpServer>();
        // The new server has no handler of the sketch's yet; it must be set before the window can
        // ask anything.
        m_sketch.serveOn(*m_server);
        makeWindow();
    }

    // Needs m_server, for its port. Opens the board page and looks its controls up again, as those
    // of an earlier window are gone with it.
    void makeWindow()
    {
        // Assigning the new window alone would build it while the old one still lived, since
        // make_unique runs before the old object is deleted.
        m_form.reset();
        m_form = std::make_unique<RunningWindow>(RunningWindow::shortTimeouts());
        m_form->pointAt(m_server->port());
        QTabBar *bar = m_form->tabs->tabBar();
        // Tab 2 is the board page. A hidden page's widgets could be found too, but not clicked as
        // a user would.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
        QVERIFY(m_form->settle());
        QGroupBox *page = m_form->find<QGroupBox>("boardPage");
        QVERIFY(page && page->isVisible());
        m_refresh = page->findChild<QPushButton *>("refreshRecord");
        m_record = page->findChild<QLineEdit *>("recordLine");
        m_table = page->findChild<QTableView *>("variableTable");
        m_asItCame = page->findChild<QPlainTextEdit *>("recordAsItCame");
        m_read = page->findChild<QPushButton *>("readVariable");
        m_readResult = page->findChild<QLineEdit *>("readResult");
        m_function = page->findChild<QLineEdit *>("functionName");
        m_params = page->findChild<QLineEdit *>("functionParams");
        m_call = page->findChild<QPushButton *>("callFunction");
        m_returnValue = page->findChild<QLineEdit *>("returnValue");
        // findChild() gives null for a name or type that does not match. A failure here during
        // init() keeps Qt Test from running the test itself.
        QVERIFY(m_refresh && m_record && m_table && m_asItCame && m_read && m_readResult && m_function && m_params
                && m_call && m_returnValue);
    }

    // Reads the model rather than the painted cells, as name=value in row order, so one comparison
    // covers the rows, their number and their order.
    QStringList tableRows() const
    {
        QStringList rows;
        const QAbstractItemModel *model = m_table->model();
        for (int r = 0; r < model->rowCount(); ++r)
            rows << model->index(r, 0).data().toString() + u'=' + model->index(r, 1).data().toString();
        return rows;
    }

    // What the tests edit. Handlers hold copies of it, so editing it alone does not touch the
    // running server.
    ExampleSketch m_sketch;
    std::unique_ptr<TestHttpServer> m_server;
    // Declared after the server and so destroyed before it, the same order cleanup() keeps.
    std::unique_ptr<RunningWindow> m_form;
    // The window owns this widget and the ones below. They are valid from makeWindow() until
    // m_form is reset, and must not be kept across inside().
    QPushButton *m_refresh = nullptr;
    QLineEdit *m_record = nullptr;
    QTableView *m_table = nullptr;
    QPlainTextEdit *m_asItCame = nullptr;
    QPushButton *m_read = nullptr;
    QLineEdit *m_readResult = nullptr;
    QLineEdit *m_function = nullptr;
    QLineEdit *m_params = nullptr;
    QPushButton *m_call = nullptr;
    QLineEdit *m_returnValue = nullptr;
};

// The widgets need the application object this macro creates. The moc file is included because the
// class with Q_OBJECT is defined in a source file.
QTEST_MAIN(BoardTest)
#include "tst_boardpage.moc"
