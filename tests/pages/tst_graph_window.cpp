#include "accessibility/Announcer.h"
#include "pages/graph/GraphPage.h"
#include "pages/log/LogModel.h"
#include "pages/log/LogPage.h"
#include "tests/support/HeldReplies.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"
#include "widgets/StatusLine.h"

#include <QBuffer>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QScopeGuard>
#include <QTableWidget>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// The simulated board as a process of its own, on a port it picks; every
// request line it logs is kept, in order.
class Board
{
public:
    explicit Board(const QStringList &arguments, quint16 port = 0)
    {
        m_process.setProgram(QStringLiteral(KORVANE_BOARD_EXE));
        m_process.setArguments(QStringList {QStringLiteral("--port"), QString::number(port)} + arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        // Its first line says where it listens: "Listening on 127.0.0.1:PORT".
        while (m_process.waitForReadyRead(5000) && !m_process.canReadLine()) { }
        const QByteArray first = m_process.readLine().trimmed();
        this->port = quint16(first.mid(first.lastIndexOf(':') + 1).toUInt());
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &m_process, [this] {
            while (m_process.canReadLine())
                lines << QString::fromUtf8(m_process.readLine().trimmed());
        });
    }
    ~Board() { stop(); }

    void stop()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // "/temperature" of "GET /temperature -> 200".
    QStringList targets() const
    {
        QStringList list;
        for (const QString &line : lines)
            list << line.section(u' ', 1, 1);
        return list;
    }

    quint16 port = 0;
    QStringList lines;

private:
    QProcess m_process;
};

QStringList cells(QTableWidget *table, int row)
{
    QStringList list;
    for (int column = 0; column < table->columnCount(); ++column)
        list << table->item(row, column)->text();
    return list;
}

} // namespace

class GraphWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_form = std::make_unique<RunningWindow>(RunningWindow::shortTimeouts()); }
    void cleanup() { m_form.reset(); }

    // Two variables and a pin of a board whose temperature drifts: the wire
    // sees each round's GETs in list order, one round an interval after the
    // last; the table and the CSV hold what the board sent.
    void watchesADriftingBoard()
    {
        Board board({"--variable", "temperature=21", "--drift", "temperature", "--variable", "humidity=40"});
        QVERIFY(board.port);
        m_form->pointAt(board.port);
        readTheRecord();
        openGraph();
        check({"temperature", "humidity", "GPIO5"});
        setInterval(0.2);
        QTest::mouseClick(button("startWatch"), Qt::LeftButton);
        // Two seconds and more: the temperature has drifted at least once.
        QTRY_VERIFY_WITH_TIMEOUT(table()->item(1, 3)->text().toInt() >= 12, 20000);
        QTest::mouseClick(button("stopWatch"), Qt::LeftButton);
        QVERIFY(m_form->settle());

        QTRY_VERIFY(board.targets().size() >= 1 + 3 * 12);
        const QStringList wire = board.targets();
        QCOMPARE(wire.first(), QStringLiteral("/"));
        const QStringList round = {"/humidity", "/temperature", "/digital/5"};
        for (int i = 1; i < wire.size(); ++i)
            QCOMPARE(wire[i], round[(i - 1) % 3]);

        // What the board sent, from the log, oldest first; the first round's
        // requests are an interval apart at the least.
        const LogModel *log = m_form->find<LogPage>(QStringLiteral("logPage"))->model();
        QStringList sent;
        QList<QDateTime> roundStarts;
        for (int row = log->rowCount() - 1; row >= 0; --row) {
            const LogEntry &entry = log->entry(row);
            if (entry.url.endsWith(u"/temperature") && entry.answered)
                sent << QString::number(QJsonDocument::fromJson(entry.reply).object().value(u"temperature").toDouble());
            if (entry.url.endsWith(u"/humidity"))
                roundStarts << entry.time;
        }
        // Piled-up rounds would start together; a timer may fire 5 % early, and
        // the log's clock steps by up to 16 ms on Windows.
        for (int i = 1; i < roundStarts.size(); ++i)
            QVERIFY2(roundStarts[i - 1].msecsTo(roundStarts[i]) >= 170,
                     qPrintable(QString::number(roundStarts[i - 1].msecsTo(roundStarts[i]))));
        QVERIFY2(sent.size() >= 12 && QSet<QString>(sent.begin(), sent.end()).size() >= 2, qPrintable(sent.join(u' ')));
        QCOMPARE(cells(table(), 1).mid(0, 2), QStringList({"temperature", sent.last()}));
        QCOMPARE(cells(table(), 1).value(3), QString::number(sent.size()));
        QCOMPARE(cells(table(), 0).mid(0, 2), QStringList({"humidity", "40"}));

        QStringList inCsv;
        for (const QByteArray &line : csv()) {
            if (line.contains(",temperature,"))
                inCsv << QString::fromLatin1(line.mid(line.lastIndexOf(',') + 1));
        }
        QCOMPARE(inCsv, sent);
        const QString described = m_form->find<QWidget>(QStringLiteral("valuePlot"))->accessibleDescription();
        QVERIFY2(described.startsWith(QStringLiteral("humidity, temperature, GPIO5: %1 отсч").arg(sent.size())),
                 qPrintable(described));
    }

    // A board that takes the request and says nothing holds the round: no
    // second GET is asked for, none is queued, until it answers.
    void aSilentBoardSlowsTheRoundsNotPilesThem()
    {
        // Made before the server and released whatever happens, so that it
        // outlives the server's threads that wait on it.
        std::unique_ptr<HeldReplies> holder;
        TestHttpServer server;
        holder = std::make_unique<HeldReplies>(server, 1);
        HeldReplies &held = *holder;
        const auto releaseAtEnd = qScopeGuard([&held] { held.release(); });
        m_form->pointAt(server.port());
        openGraph();
        check({"GPIO5", "A0"});
        setInterval(0.1);
        QTest::mouseClick(button("startWatch"), Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(), 1);
        // The window says it waits only once a quarter second and more has passed.
        auto *status = m_form->find<StatusLine>(QStringLiteral("statusLine"));
        QTRY_COMPARE(status->said(), QStringLiteral("ждёт ответа: /digital/5"));
        QCOMPARE(server.requestCount(), 1);
        QCOMPARE(m_form->window->requests()->waiting(), 0);

        held.release();
        QTRY_VERIFY(server.requestCount() >= 4);
        QTest::mouseClick(button("stopWatch"), Qt::LeftButton);
        QVERIFY(m_form->settle());
        const QList<TestHttpServer::Request> requests = server.requests();
        for (int i = 0; i < requests.size(); ++i)
            QCOMPARE(requests[i].target, i % 2 ? QByteArray("/analog/0") : QByteArray("/digital/5"));
    }

    // A board that is gone refuses the rounds: gaps in the line, not zeros,
    // the status line says why; back on the same port, the line goes on.
    void aRefusedRoundLeavesAGap()
    {
        auto board = std::make_unique<Board>(QStringList {"--variable", "temperature=21"});
        const quint16 port = board->port;
        m_form->pointAt(port);
        readTheRecord();
        openGraph();
        check({"temperature"});
        setInterval(0.1);
        QTest::mouseClick(button("startWatch"), Qt::LeftButton);
        QTRY_VERIFY(table()->item(0, 3)->text().toInt() >= 2);

        board.reset();
        auto *status = m_form->find<StatusLine>(QStringLiteral("statusLine"));
        QTRY_VERIFY2(status->said().startsWith(QStringLiteral("соединение отклонено")), qPrintable(status->said()));
        const int before = table()->item(0, 3)->text().toInt();
        QCOMPARE(cells(table(), 0).value(1), QStringLiteral("21"));
        // Heard once for the run of failed rounds, not at every interval.
        Announcer *announcer = Announcer::of(m_form->window);
        QCOMPARE(announcer->text(), QStringLiteral("нет ответа: соединение отклонено"));
        announcer->announce(QStringLiteral("-"));
        const int failed = failedRounds();
        QTRY_VERIFY(failedRounds() >= failed + 3);
        QCOMPARE(announcer->text(), QStringLiteral("-"));

        board = std::make_unique<Board>(QStringList {"--variable", "temperature=21"}, port);
        if (board->port != port)
            QSKIP("the port was taken meanwhile");
        QTRY_VERIFY(table()->item(0, 3)->text().toInt() >= before + 2);
        QTest::mouseClick(button("stopWatch"), Qt::LeftButton);

        const SampleStore &store = m_form->find<GraphPage>(QStringLiteral("graphPage"))->store();
        const SampleStore::Line line = store.decimated(0, store.firstTime(), store.lastTime(), 400);
        QCOMPARE(line.runs.size(), 2);
        QCOMPARE(line.low, 21.0); // a gap is not a zero
        QCOMPARE(line.high, 21.0);
        QVERIFY(!csv().join().contains(",temperature,0"));
    }

    void stoppingEndsTheWatchAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape, between rounds") << "escape";
        QTest::newRow("Escape, in flight") << "escape held";
        QTest::newRow("another host") << "host";
        QTest::newRow("another port") << "port";
        QTest::newRow("the window closed") << "close";
    }

    void stoppingEndsTheWatchAtOnce()
    {
        QFETCH(QString, how);
        std::unique_ptr<HeldReplies> held; // outlives the server, as above
        TestHttpServer server;
        if (how.contains(u"held"))
            held = std::make_unique<HeldReplies>(server);
        const auto releaseAtEnd = qScopeGuard([&held] {
            if (held)
                held->release();
        });
        m_form->pointAt(server.port());
        openGraph();
        check({"GPIO5"});
        setInterval(how.contains(u"held") ? 0.1 : 3600);
        QTest::mouseClick(button("startWatch"), Qt::LeftButton);
        QTRY_COMPARE(server.requestCount(), 1);
        if (!held)
            QVERIFY(m_form->settle());
        QVERIFY(button("stopWatch")->isEnabled());

        if (how.startsWith(u"escape"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == u"host")
            RunningWindow::retype(m_form->host, QStringLiteral("127.0.0.2"));
        else if (how == u"port")
            RunningWindow::retype(m_form->portBox, QString::number(TestHttpServer::closedPort()));
        else
            m_form->window->close();
        QVERIFY(!button("stopWatch")->isEnabled());
        QVERIFY(m_form->window->requests()->isIdle() || how == u"host" || how == u"port");
        if (held)
            held->release();
        QVERIFY(m_form->settle());
        QCOMPARE(server.requestCount(), 1);
    }

private:
    // "Обновить" on "Плата": the record whose variables may be watched.
    void readTheRecord()
    {
        m_form->tabs->setCurrentIndex(2);
        QTest::mouseClick(m_form->find<QPushButton>(QStringLiteral("refreshRecord")), Qt::LeftButton);
        QVERIFY(m_form->settle());
    }

    void openGraph()
    {
        QTabBar *bar = m_form->tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(4).center());
        QVERIFY(m_form->find<QWidget>(QStringLiteral("graphPage"))->isVisible());
    }

    void check(const QStringList &names)
    {
        auto *choices = m_form->find<QListWidget>(QStringLiteral("watchChoices"));
        for (const QString &name : names) {
            const QList<QListWidgetItem *> items = choices->findItems(name, Qt::MatchExactly);
            QVERIFY2(!items.isEmpty(), qPrintable(name));
            choices->setFocus();
            choices->setCurrentItem(items.first());
            QTest::keyClick(choices, Qt::Key_Space);
            QCOMPARE(items.first()->checkState(), Qt::Checked);
        }
    }

    void setInterval(double seconds)
    {
        auto *box = m_form->find<QDoubleSpinBox>(QStringLiteral("watchInterval"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, box->locale().toString(seconds, 'f', 1));
        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(box->value(), seconds);
    }

    // Rounds that got no reply, from the log.
    int failedRounds() const
    {
        const LogModel *log = m_form->find<LogPage>(QStringLiteral("logPage"))->model();
        int failed = 0;
        for (int row = 0; row < log->rowCount(); ++row)
            failed += !log->entry(row).answered;
        return failed;
    }

    QPushButton *button(const char *name) const { return m_form->find<QPushButton>(QString::fromLatin1(name)); }
    QTableWidget *table() const { return m_form->find<QTableWidget>(QStringLiteral("latestValues")); }

    QList<QByteArray> csv() const
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        m_form->find<GraphPage>(QStringLiteral("graphPage"))->store().writeCsv(&out);
        QList<QByteArray> lines = out.data().split('\n');
        for (QByteArray &line : lines)
            line = line.trimmed();
        return lines;
    }

    std::unique_ptr<RunningWindow> m_form;
};

QTEST_MAIN(GraphWindowTest)
#include "tst_graph_window.moc"
