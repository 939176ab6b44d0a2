/*
 * Sends requests from a real window to a test HTTP server and checks what the log page makes of
 * them: its table, the reply and JSON panes of the selected row, and the actions of its menu. A
 * test triggers a request, waits with settle() or a QTRY macro, then reads cells, row 0 being the
 * newest. init() makes the server and then a window aimed at its port; tests that enter a
 * restricted network call inside() afterwards to make both again. Menu actions and panes follow
 * the current row, so selectRow() comes before them.
 */
#include "pages/log/CurlCommand.h"
#include "pages/log/LogModel.h"
#include "tests/pages/ExampleSketch.h"
#include "tests/support/HeldReplies.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/SilentResolver.h"
#include "tests/support/TestHttpServer.h"

#include <QAccessible>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#ifdef _WIN32
#include <windows.h>
#endif

#include <functional>

using namespace std::chrono_literals;
using Behaviour = TestHttpServer::Behaviour;
using Handler = std::function<void(int fd, const TestHttpServer::Request &)>;

// Handler is a column type in a QtTest table, so it is declared as a metatype, at global scope and
// ahead of its first use there.
Q_DECLARE_METATYPE(Handler)

namespace {

using Column = LogModel::Column;
// Short names for the columns that cell() takes. From here on a bare Request is this column; the
// server's request type is written TestHttpServer::Request.
constexpr Column Time = LogModel::Time, Request = LogModel::Request, Outcome = LogModel::Outcome,
                 Bytes = LogModel::Bytes, Duration = LogModel::Duration;

// A head, then `piece` every `every` until the peer hangs up.
Handler bodyEvery(const QByteArray &piece, std::chrono::milliseconds every)
{
    // The lambda runs after bodyEvery() has returned, so it captures by value. The head gives no
    // Content-Length and says "Connection: close": the body would end with the connection, which
    // stays open until the window hangs up.
    return [=](int fd, const TestHttpServer::Request &) {
        if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n"))
            TestHttpServer::repeatUntilClosed(fd, piece, every);
    };
}

} // namespace

// The log as the window fills it: one row per exchange and per "Тест",
// newest first, its outcome in words, and what its menu does.
class LogTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        makeWindow();
    }

    void cleanup()
    {
        // The window goes first, while the server it may still be talking to exists.
        m_form.reset();
        m_server.reset();
    }

    void everyKindOfEndHasItsWords_data()
    {
        QTest::addColumn<Behaviour>("behaviour");
        QTest::addColumn<Handler>("handler");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("outcome");
        // -1 stands for a byte count that hangs on timing and is not compared; an empty Handler
        // leaves the answer to `behaviour`.
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("a reply") << Behaviour::Reply << Handler() << false << "HTTP 200" << qint64(2);
        QTest::newRow("refused") << Behaviour::Reply << Handler() << true << "соединение отклонено" << qint64(0);
        QTest::newRow("accepted, never answered")
            << Behaviour::NeverAnswer << Handler() << false << "нет данных 1 с" << qint64(0);
        // The same silence of 1 s as above, but the status has arrived, so the outcome begins with
        // it.
        QTest::newRow("headers, then silence")
            << Behaviour::HeadersThenSilence << Handler() << false << "HTTP 200, нет данных 1 с" << qint64(0);
        QTest::newRow("body cut short") << Behaviour::ShortBody << Handler() << false
                                        << "HTTP 200, ответ короче объявленного" << qint64(2);
        QTest::newRow("redirect loop") << Behaviour::RedirectLoop << Handler() << false
                                       << "слишком много перенаправлений" << qint64(0);
        QTest::newRow("closed with no answer")
            << Behaviour::Reply << Handler([](int, const TestHttpServer::Request &) {}) << false
            << "соединение закрыто без ответа" << qint64(0);
        // One byte each 100 ms keeps the silence under 1 s, so the total of 3 s is what ends it.
        // The count stays 0: header bytes are not body bytes.
        QTest::newRow("a head that never ends, 3 s in all")
            << Behaviour::Reply << Handler([](int fd, const TestHttpServer::Request &) {
                   if (TestHttpServer::writeAll(fd, "HTTP/1.1 200 OK\r\n"))
                       TestHttpServer::repeatUntilClosed(fd, "X", 100ms);
               })
            << false << "превышено время 3 с" << qint64(0);
        QTest::newRow("a body that never ends slowly, 3 s in all")
            << Behaviour::Reply << bodyEvery("d", 100ms) << false << "HTTP 200, превышено время 3 с" << qint64(-1);
        // 256 pieces of 64 KiB make the 16 MiB, sent without a pause so that the limit is met
        // before the 3 s are up. The count must match exactly: 16 777 216.
        QTest::newRow("a body that never ends, cut at the limit")
            << Behaviour::Reply << bodyEvery(QByteArray(qsizetype(64) * 1024, 's'), 0ms) << false
            << "HTTP 200, ответ обрезан на 16 МиБ" << qint64(16 * 1024 * 1024);
    }

    void everyKindOfEndHasItsWords()
    {
        QFETCH(Behaviour, behaviour);
        QFETCH(Handler, handler);
        QFETCH(bool, refused);
        QFETCH(QString, outcome);
        QFETCH(qint64, bytes);
#ifdef _WIN32
        // Windows counts a connection's bytes (SIO_TCP_INFO), which keep a
        // head that dribbles in alive; Wine does not.
        if (outcome.startsWith(QStringLiteral("превышено"))
            && GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
            QSKIP("Wine does not count a connection's bytes for a head line not yet whole");
#endif
        m_server->setReply(200, "ok");
        m_server->setBehaviour(behaviour);
        if (handler)
            m_server->setHandler(handler);
        // The server keeps running; the window is merely aimed at a port where nobody listens.
        if (refused)
            RunningWindow::retype(m_form->portBox, QString::number(TestHttpServer::closedPort()));

        m_form->window->sendPath("/digital/13");
        QVERIFY(m_form->settle());
        m_server->setHandler({});
        // One row per exchange: the redirect loop makes several requests and still gets one.
        QCOMPARE(rows(), 1);
        QCOMPARE(cell(0, Request), m_form->url->text());
        QCOMPARE(cell(0, Outcome), outcome);
        // Formatted in the same locale, so the no-break spaces between digit groups match as they
        // are.
        if (bytes >= 0)
            QCOMPARE(cell(0, Bytes), QLocale(QLocale::Russian).toString(bytes));
        QVERIFY(!cell(0, Duration).isEmpty());
    }

    void anyStatusIsAReply_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void anyStatusIsAReply()
    {
        QFETCH(int, status);
        // An error status is still a complete reply: the outcome is the bare number and the body
        // can be read in the pane.
        m_server->setReply(status, "nope");
        m_form->window->sendPath("/x");
        QVERIFY(m_form->settle());
        QCOMPARE(cell(0, Outcome), QStringLiteral("HTTP %1").arg(status));
        selectRow(0);
        QCOMPARE(m_replyText->toPlainText(), QStringLiteral("nope"));
    }

    void aNameNotFound()
    {
        ENTER_LOOPBACK_ONLY();
        // The server and window from init() were made before the macro took effect, so inside()
        // makes new ones.
        inside();
        RunningWindow::retype(m_form->host, QStringLiteral("nosuchboard.invalid"));
        m_form->window->sendPath("/digital/13");
        QVERIFY(m_form->settle());
        QCOMPARE(cell(0, Outcome), QStringLiteral("имя не найдено"));
        QCOMPARE(cell(0, Request), QStringLiteral("http://nosuchboard.invalid:%1/digital/13").arg(m_server->port()));
    }

    void aLookupPastTheConnectLimit()
    {
        ENTER_LOOPBACK_ONLY();
        ENTER_SILENT_RESOLVER();
        // Nothing can arrive before a connection: the connect limit ends it,
        // as long as the stall limit is not the shorter one.
        MainWindow::Settings settings = RunningWindow::shortTimeouts();
        settings.http.stallTimeout = 2 * settings.http.connectTimeout;
        // The limits reach the window through its constructor, so they are changed before
        // inside().
        inside(settings);
        RunningWindow::retype(m_form->host, QString::fromLatin1(kNameOnlyDnsKnows));
        m_form->window->sendPath("/digital/13");
        QVERIFY(m_form->settle());
        // The time spent on the lookup counts toward the connect limit, hence 1 s and not the 2 s
        // of the stall limit.
        QCOMPARE(cell(0, Outcome), QStringLiteral("нет соединения за 1 с"));
    }

    // A typed URL's GETs are logged too, and so is one that never left.
    void theUrlBoxOwnGetsAreLogged()
    {
        const QString url = QString::fromLatin1(m_server->baseUrl()) + "/typed";
        RunningWindow::paste(m_form->url, url);
        // Pasted without waiting for the first: that GET must neither be lost nor end as
        // cancelled. Pasting is enough to send; no button is pressed.
        RunningWindow::paste(m_form->url, QStringLiteral("ftp://127.0.0.1/x"));
        QVERIFY(m_form->settle());
        // One request for two rows: the ftp address was refused before anything went out.
        QCOMPARE(m_server->requestCount(), 1);
        QCOMPARE(rows(), 2);
        QCOMPARE(cell(0, Request), QStringLiteral("ftp://127.0.0.1/x"));
        QCOMPARE(cell(0, Outcome), QStringLiteral("не отправлен: адрес не http:// и не https://"));
        QCOMPARE(cell(1, Request), url);
        QCOMPARE(cell(1, Outcome), QStringLiteral("HTTP 200"));
    }

    void aTestIsLoggedWithItsAddress_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("echoIgnored");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("outcomes");
        // An answered echo is followed by a GET of "/" from the window itself, and being newer it
        // stands in row 0; without an echo there is no GET.
        QTest::newRow("answered") << "127.0.0.1" << false << QStringList {"/", "Тест 127.0.0.1"}
                                  << QStringList {"HTTP 200", "эхо пришло за 1 мс"};
        QTest::newRow("echo ignored") << "127.0.0.1" << true << QStringList {"Тест 127.0.0.1"}
                                      << QStringList {"нет эха за 1 мс"};
        QTest::newRow("a name that does not resolve")
            << "nosuchboard.invalid" << false << QStringList {"Тест nosuchboard.invalid"}
            << QStringList {"имя не найдено"};
    }

    void aTestIsLoggedWithItsAddress()
    {
        QFETCH(QString, host);
        QFETCH(bool, echoIgnored);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, outcomes);
        ENTER_LOOPBACK_ONLY(.echoIgnored = echoIgnored);
        inside();
        RunningWindow::retype(m_form->host, host);
        // A marker text: a GET from the window would overwrite it with its URL, while a lone
        // "Тест" must leave it.
        m_form->url->setText(QStringLiteral("url before"));
        QVERIFY(m_form->settle());
        // Rows are counted from here, so whatever the retyped host may have logged is left out.
        const int before = rows();
        QTest::mouseClick(m_form->testButton, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QCOMPARE(rows() - before, requests.size());
        for (int r = 0; r < requests.size(); ++r) {
            QVERIFY2(cell(r, Request).endsWith(requests[r]), qPrintable(cell(r, Request)));
            QCOMPARE(cell(r, Outcome), outcomes[r]);
        }
        // The main page stays as silent as ever.
        if (requests.size() == 1)
            QCOMPARE(m_form->url->text(), QStringLiteral("url before"));
    }

    void eachRowSpeaksItsRequestAndOutcome()
    {
        // With the echo ignored the "Тест" adds one row and no GET, which keeps the total at 3.
        ENTER_LOOPBACK_ONLY(.echoIgnored = true);
        inside();
        m_form->window->sendPath("/digital/13");
        // The port changes without waiting for the first request, whose row must still say "HTTP
        // 200": a request keeps the address it was sent with.
        RunningWindow::retype(m_form->portBox, QString::number(TestHttpServer::closedPort()));
        m_form->window->sendPath("/digital/5");
        QTest::mouseClick(m_form->testButton, Qt::LeftButton);
        QVERIFY(m_form->settle());
        showLog();

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(m_list);
        QVERIFY(list);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Журнал запросов"));
        QAccessibleTableInterface *table = list->tableInterface();
        QVERIFY(table);
        QCOMPARE(rows(), 3);
        // A tree view lays out new rows when the loop next runs.
        QTRY_COMPARE(table->rowCount(), 3);
        const QStringList expected[] = {
            {QStringLiteral("Тест 127.0.0.1"), QStringLiteral("нет эха за 1 мс")},
            {QStringLiteral("/digital/5"), QStringLiteral("соединение отклонено")},
            {QStringLiteral("/digital/13"), QStringLiteral("HTTP 200")},
        };
        // Read cell by cell, each says its part once.
        for (int r = 0; r < 3; ++r) {
            // The cells come in column order: request, outcome, time and what follows. The time
            // cannot be foretold, so it is compared with the model's own text.
            QStringList read;
            for (int c = 0; c < table->columnCount(); ++c)
                read << table->cellAt(r, c)->text(QAccessible::Name);
            QVERIFY2(read[0].endsWith(expected[r][0]), qPrintable(read.join(" | ")));
            QCOMPARE(read[1], expected[r][1]);
            QCOMPARE(read[2], cell(r, Time));
            QCOMPARE(read.filter(expected[r][1]).size(), 1);
        }
    }

    // A row is read by its path while the boxes name its board, by its
    // whole URL once they name another.
    void aRowOfTheCurrentBoardIsReadByItsPath()
    {
        m_form->window->sendPath("/digital/13");
        QVERIFY(m_form->settle());
        // No row is added after this point, so a plain index stays valid through the changes
        // below.
        const QModelIndex request = m_list->model()->index(0, Request);
        const QString url = QString::fromLatin1(m_server->baseUrl()) + "/digital/13";
        QCOMPARE(request.data().toString(), url);
        QCOMPARE(request.data(Qt::AccessibleTextRole).toString(), QStringLiteral("/digital/13"));
        // One more digit makes another port. The text for display is the full URL throughout; the
        // spoken one follows what the boxes hold now, and returns to the path when they name the
        // board again.
        RunningWindow::retype(m_form->portBox, QString::number(m_server->port()) + u'1');
        QCOMPARE(request.data(Qt::AccessibleTextRole).toString(), url);
        RunningWindow::retype(m_form->portBox, QString::number(m_server->port()));
        QCOMPARE(request.data(Qt::AccessibleTextRole).toString(), QStringLiteral("/digital/13"));
        RunningWindow::retype(m_form->host, QStringLiteral("127.0.0.2"));
        QCOMPARE(request.data(Qt::AccessibleTextRole).toString(), url);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void theSelectedRowShowsItsReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("jsonState");
        QTest::addColumn<QStringList>("tree"); // key=value of the top rows
        const ExampleSketch sketch;
        // toPlainText() gives line ends as "\n", so the expected text has its CRLF replaced.
        QTest::newRow("the record") << sketch.record << QString::fromLatin1(sketch.record).replace("\r\n", "\n")
                                    << "Ответ как JSON:"
                                    << QStringList {"connected=true", "hardware=esp8266", "id=1", "name=aRest",
                                                    "variables={2}"};
        QTest::newRow("an array") << QByteArray("[1, \"a\", [true]]") << "[1, \"a\", [true]]"
                                  << "Ответ как JSON:" << QStringList {"[0]=1", "[1]=a", "[2]=[1]"};
        // Plain ASCII: how other bytes read is the system's encoding, which the road's tests check.
        QTest::newRow("not JSON") << QByteArray("Hello\r\n") << "Hello\n"
                                  << "Ответ не JSON" << QStringList {};
        QTest::newRow("empty") << QByteArray() << ""
                               << "Ответ пуст" << QStringList {};
    }

    void theSelectedRowShowsItsReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, jsonState);
        QFETCH(QStringList, tree);
        m_server->setReply(200, body);
        m_form->window->sendPath("/");
        QVERIFY(m_form->settle());
        // A second, newer reply takes row 0, so the panes have to follow the click on row 1 and
        // not the latest exchange.
        m_server->setReply(200, "other");
        m_form->window->sendPath("/other");
        QVERIFY(m_form->settle());
        selectRow(1);
        QCOMPARE(m_replyText->toPlainText(), text);
        QCOMPARE(m_jsonState->text(), jsonState);
        QStringList top;
        for (int i = 0; i < m_json->model()->rowCount(); ++i)
            top << m_json->model()->index(i, 0).data().toString() + u'='
                    + m_json->model()->index(i, 1).data().toString();
        QCOMPARE(top, tree);
    }

    void aRowWithoutReplySaysWhy()
    {
        RunningWindow::retype(m_form->portBox, QString::number(TestHttpServer::closedPort()));
        m_form->window->sendPath("/digital/13");
        QVERIFY(m_form->settle());
        selectRow(0);
        // The pane names the outcome in place of a body, and the tree is left empty. The request
        // had a URL all the same, so it can be sent again.
        QCOMPARE(m_replyText->toPlainText(), QStringLiteral("Ответа нет: соединение отклонено"));
        QCOMPARE(m_json->model()->rowCount(), 0);
        QVERIFY(!action("copyReply")->isEnabled());
        QVERIFY(action("resend")->isEnabled());
    }

    void theMenuCopies_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("clipboard"); // %1: the base URL
        QTest::newRow("URL") << "copyUrl"
                             << "%1/led?params=it's 1";
        QTest::newRow("reply") << "copyReply"
                               << "{\"return_value\": 1}\r\n";
        // --globoff keeps braces and brackets literal, --path-as-is keeps dot segments, and --url
        // takes the next word as a URL even if it begins with "-". Inside single quotes a quote
        // becomes '\'': close, escaped quote, open again. The space goes as %20.
        QTest::newRow("curl")
            << "copyCurl"
            << "curl --globoff --path-as-is --proto '=http,https' -L --max-redirs 10 -A 'Mozilla/4.0 "
               "(compatible; MSIE 6.0; Windows NT 5.0)' -H 'Cache-Control: no-cache' -H 'Pragma: no-cache' "
               "--url '%1/led?params=it'\\''s%201'";
    }

    void theMenuCopies()
    {
        QFETCH(QString, action);
        QFETCH(QString, clipboard);
        m_server->setReply(200, "{\"return_value\": 1}\r\n");
        m_form->window->sendPath("/led?params=it's 1");
        QVERIFY(m_form->settle());
        m_server->setReply(200, "newer");
        m_form->window->sendPath("/newer");
        QVERIFY(m_form->settle());
        selectRow(1);
        QApplication::clipboard()->clear();
        // `this->` is needed: the local string `action` hides the method.
        this->action(action)->trigger();
        QVERIFY(m_form->settle());
        // replace() looks for the literal "%1", which "%201" does not contain, so the encoded
        // space survives.
        QCOMPARE(QApplication::clipboard()->text(),
                 clipboard.replace(QStringLiteral("%1"), QString::fromLatin1(m_server->baseUrl())));
    }

    // The copied command, run by a POSIX shell, sends what the window sent:
    // the same request line to the byte, once.
    void theCurlCommandRepeatsTheRequest_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/digital/13";
        QTest::newRow("braces, which curl would glob") << "/led?params={\"r\":1}";
        QTest::newRow("a range, which curl would make 20 requests of") << "/d[1-20]";
        QTest::newRow("braces with a list") << "/{a,b}/x";
        QTest::newRow("quotes, spaces, non-ASCII") << "/led?params=it's \"1\" жёлто $HOME `x` \\";
        // If the shell ran either substitution, it would create the file that the last check of
        // the test looks for.
        QTest::newRow("command substitutions") << "/x?a=$(touch /tmp/korvane-curl-ran)&b=`touch /tmp/korvane-curl-ran`";
        QTest::newRow("a newline and a tab") << "/x?a=1\nb\t2";
        // "%31" is a proper escape for "1" and "%%" is none: whatever the window makes of them,
        // curl must send the same.
        QTest::newRow("dot segments and %") << "/a/../b/./c?x=%31%%";
        QTest::newRow("an option in the query") << "/x?-K /etc/passwd --next -o /tmp/korvane-curl-ran";
        QTest::newRow("glob characters of the shell") << "/*?[!a]*";
        QTest::newRow("a fragment") << "/le#d?params=1";
        QTest::newRow("a letter beyond the basic plane") << "/x?e=\U0001F600";
        // A lone surrogate has no UTF-8 form of its own; both sides have to put the same bytes in
        // its place.
        QTest::newRow("half a character inside") << QStringLiteral("/x?e=") + QChar(0xD83D) + QStringLiteral("y");
        QTest::newRow("half a character at the end") << QStringLiteral("/x?e=") + QChar(0xD83D);
    }

    void theCurlCommandRepeatsTheRequest()
    {
        QFETCH(QString, path);
        const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
        if (curl.isEmpty())
            QSKIP("no curl here");
        // A file left by an earlier run would fail the last check.
        QFile::remove(QStringLiteral("/tmp/korvane-curl-ran"));
        m_form->window->sendPath(path);
        QVERIFY(m_form->settle());
        QCOMPARE(rows(), 1);
        QCOMPARE(m_server->requestCount(), 1);
        // Taken before curl runs: lastRequest() then returns curl's.
        const TestHttpServer::Request ours = m_server->lastRequest();
        selectRow(0);
        QVERIFY(action("copyCurl")->isEnabled());
        action("copyCurl")->trigger();
        QVERIFY(m_form->settle());

        // The command ends with the quoted URL, so options added after a space are words of their
        // own.
        QCOMPARE(runInShell(QApplication::clipboard()->text() + " -s -o /dev/null"), 0);
        // Exactly one more request: had curl expanded "/d[1-20]", the count would be 21.
        QCOMPARE(m_server->requestCount(), 2);
        const TestHttpServer::Request theirs = m_server->lastRequest();
        QCOMPARE(theirs.raw.left(theirs.raw.indexOf("\r\n")), ours.raw.left(ours.raw.indexOf("\r\n")));
        for (const QByteArray &header : {QByteArray("User-Agent"), QByteArray("Cache-Control"), QByteArray("Pragma")})
            QCOMPARE(theirs.header(header), ours.header(header));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/korvane-curl-ran")));
    }

    // What never went out has no request to repeat: no curl line for it.
    void noCurlForWhatWasNotSent_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("an option to read a config file") << "-K %1";
        QTest::newRow("another scheme") << "ftp://127.0.0.1/x";
        QTest::newRow("no scheme") << "127.0.0.1/x";
    }

    void noCurlForWhatWasNotSent()
    {
        QFETCH(QString, typed);
        // A request that does go out, as a control: its row, 1 at the end, must offer the curl
        // line.
        m_form->window->sendPath("/before");
        RunningWindow::paste(m_form->url, typed.contains(QStringLiteral("%1")) ? typed.arg(configFile()) : typed);
        QTRY_COMPARE(rows(), 2);
        QVERIFY(cell(0, Outcome).startsWith(QStringLiteral("не отправлен")));
        selectRow(0);
        QVERIFY(!action("copyCurl")->isEnabled());
        // The clipboard holds a known text so that a disabled action's trigger() can be seen to do
        // nothing.
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        action("copyCurl")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));
        selectRow(1);
        QVERIFY(action("copyCurl")->isEnabled());
    }

    // Escape while one request waits on the board and another waits its
    // turn: both end "отменено", but only the first went out to be repeated.
    void aDroppedRequestHasNoCurl()
    {
        HeldReplies held(*m_server, 1);
        m_form->window->sendPath("/went-out");
        m_form->window->sendPath("/never-left");
        // Escape must not come before the first request has reached the server, or neither row
        // would have gone out.
        QTRY_COMPARE(m_server->requestCount(), 1);
        QTest::keyClick(m_form->url, Qt::Key_Escape);
        QVERIFY(m_form->settle());
        held.release();
        QCOMPARE(rows(), 2);
        QStringList offered;
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(cell(row, Outcome), QStringLiteral("отменено"));
            selectRow(row);
            if (action("copyCurl")->isEnabled())
                offered << cell(row, Request);
            QVERIFY(action("resend")->isEnabled());
        }
        QCOMPARE(offered, QStringList {QString::fromLatin1(m_server->baseUrl()) + "/went-out"});
        QCOMPARE(m_server->requestCount(), 1);
    }

    // Even so, a line made of a URL that begins with "-" is no option to curl:
    // the config file it names is not read, so what that names is not fetched.
    void aLeadingDashIsNoOption()
    {
        const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
        if (curl.isEmpty())
            QSKIP("no curl here");
        ENTER_LOOPBACK_ONLY();
        inside();
        // forUrl() is called directly, as the menu offers no curl line for such text. The file
        // name is tried right after the option and after a space; curl's exit code is ignored,
        // since what counts is whether the server sees a request.
        runInShell(CurlCommand::forUrl(QStringLiteral("-K") + configFile()) + " -s -o /dev/null");
        runInShell(CurlCommand::forUrl(QStringLiteral("-K ") + configFile()) + " -s -o /dev/null");
        // Zero would prove little by itself; the same kind of file, given as a real option below,
        // brings one request.
        QCOMPARE(m_server->requestCount(), 0);
        // The file itself would have been obeyed.
        QCOMPARE(runInShell(QStringLiteral("curl -s -o /dev/null -K ") + configFile()), 0);
        QCOMPARE(m_server->requestCount(), 1);
    }

    void repeatSendsTheUrlAgain()
    {
        m_server->setReply(200, "first");
        m_form->window->sendPath("/digital/4/1");
        m_form->window->sendPath("/digital/5");
        QVERIFY(m_form->settle());
        // Row 1 is the older of the two, "/digital/4/1", so resending must use the row and not the
        // last URL.
        selectRow(1);
        m_server->setReply(200, "again");
        action("resend")->trigger();
        QVERIFY(m_form->settle());
        QCOMPARE(m_server->requestCount(), 3);
        QCOMPARE(m_server->lastRequest().target, QByteArray("/digital/4/1"));
        QCOMPARE(m_form->url->text(), QString::fromLatin1(m_server->baseUrl() + "/digital/4/1"));
        QCOMPARE(m_form->reply->text(), QStringLiteral("again"));
        // The repeat gets a row of its own on top; the old one stays.
        QCOMPARE(rows(), 3);
        QCOMPARE(cell(0, Request), m_form->url->text());
    }

    // The menu opens from the keys on the focused row, with its first entry
    // that can be used active.
    void theMenuOpensOnTheRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("the menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void theMenuOpensOnTheRow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        ENTER_LOOPBACK_ONLY(.echoIgnored = true);
        inside();
        m_form->window->sendPath("/digital/13");
        QTest::mouseClick(m_form->testButton, Qt::LeftButton);
        QVERIFY(m_form->settle());
        QCOMPARE(rows(), 2);
        showLog();
        const QStringList entries {"Копировать URL", "Копировать ответ", "Копировать команду curl", "Повторить"};
        // The "Тест" row: nothing in it to copy or send again.
        const QList<bool> enabled[] = {{false, false, false, false}, {true, true, true, true}};
        for (int row : {0, 1}) {
            selectRow(row);
            m_list->setFocus();
            QTRY_VERIFY(m_list->hasFocus());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QStringList seen;
            QList<bool> on;
            for (QAction *a : menu->actions()) {
                seen << a->text();
                on << a->isEnabled();
            }
            QCOMPARE(seen, entries);
            QCOMPARE(on, enabled[row]);
            // With no entry enabled, no action is active; otherwise the first one is, which here
            // is also the first enabled.
            QCOMPARE(menu->activeAction(), row == 1 ? menu->actions().first() : static_cast<QAction *>(nullptr));
            QCOMPARE(m_list->currentIndex().row(), row);
            // Closed before the next round, or the popup of this row would be taken for the next
            // one's.
            QTest::keyClick(menu, Qt::Key_Escape);
            QTRY_VERIFY(!QApplication::activePopupWidget());
        }
    }

    // From the menu by keys alone: Enter on its first entry copies the URL.
    void theMenuWorksByKeys()
    {
        m_form->window->sendPath("/digital/13");
        QTRY_COMPARE(rows(), 1);
        selectRow(0);
        m_list->setFocus();
        QApplication::clipboard()->clear();
        QTest::keyClick(m_list, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        // Return acts on the active action, which opening from the keys has set to the first
        // entry.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::clipboard()->text(), m_form->url->text());
        QTRY_VERIFY(!QApplication::activePopupWidget());
    }

private:
    // Makes server and window anew, in that order, since makeWindow() reads the port from
    // m_server. The view pointers are set again with them; one taken earlier is dead.
    void inside(const MainWindow::Settings &settings = RunningWindow::shortTimeouts())
    {
        m_server = std::make_unique<TestHttpServer>();
        makeWindow(settings);
    }

    void makeWindow(const MainWindow::Settings &settings = RunningWindow::shortTimeouts())
    {
        // The old window is destroyed before the new one is built; assigning alone would build
        // first and have both alive for a moment.
        m_form.reset();
        m_form = std::make_unique<RunningWindow>(settings);
        m_form->pointAt(m_server->port());
        m_log = m_form->find<QGroupBox>("logPage");
        QVERIFY(m_log);
        showLog(); // its views are made when it is first shown
        m_list = m_log->findChild<QTreeView *>("logList");
        m_replyText = m_log->findChild<QPlainTextEdit *>("logReply");
        m_jsonState = m_log->findChild<QLabel *>("logJsonState");
        m_json = m_log->findChild<QTreeView *>("logJson");
        QVERIFY(m_list && m_replyText && m_jsonState && m_json);
    }

    void showLog()
    {
        QTabBar *bar = m_form->tabs->tabBar();
        // The log is the fourth tab: tabRect(3) counts from 0 and has to follow any change in the
        // tab order.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
        QVERIFY(m_form->settle());
        QVERIFY(m_log->isVisible());
    }

    void selectRow(int row)
    {
        showLog();
        const QModelIndex index = m_list->model()->index(row, Request);
        // A real click on the Request cell, so panes and actions are updated the way they are for
        // a user.
        QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, m_list->visualRect(index).center());
        QVERIFY(m_form->settle());
        QCOMPARE(m_list->currentIndex().row(), row);
    }

    // Runs `command` in sh without the proxy variables; its exit code.
    static int runInShell(const QString &command)
    {
        QProcess shell;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // curl obeys these variables, so one set on the machine could send the request to a proxy
        // and not to the test server.
        for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
            env.remove(QString::fromLatin1(name));
        shell.setProcessEnvironment(env);
        // The whole command is one argument of -c: the shell itself splits it and takes off the
        // quotes, as when it is pasted into a terminal.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
        // -1 covers both a shell that did not start and one still running after 10 s.
        if (!shell.waitForFinished(10000))
            return -1;
        return shell.exitCode();
    }

    // A curl config file that asks the test server for /from-config.
    QString configFile()
    {
        // Replaces the file of an earlier call, which is removed with its QTemporaryFile, so just
        // the latest path is good. It is a member because the file has to outlive this method,
        // until curl has read it.
        m_config = std::make_unique<QTemporaryFile>();
        if (!m_config->open())
            return {};
        m_config->write("url = \"" + m_server->baseUrl() + "/from-config\"\n");
        // Another process reads the file while it is still open here, so the buffered text must be
        // written out first.
        m_config->flush();
        return m_config->fileName();
    }

    QAction *action(const QString &name) const
    {
        return m_list->findChild<QAction *>(name);
    }
    int rows() const
    {
        return m_list->model()->rowCount();
    }
    QString cell(int row, int column) const
    {
        return m_list->model()->index(row, column).data().toString();
    }

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<RunningWindow> m_form;
    // Owned by the window in m_form and set by makeWindow(), as are the pointers below; they are
    // invalid once that window goes.
    QGroupBox *m_log = nullptr;
    QTreeView *m_list = nullptr;
    QPlainTextEdit *m_replyText = nullptr;
    QLabel *m_jsonState = nullptr;
    QTreeView *m_json = nullptr;
    std::unique_ptr<QTemporaryFile> m_config;
};

QTEST_MAIN(LogTest)
#include "tst_log.moc"
