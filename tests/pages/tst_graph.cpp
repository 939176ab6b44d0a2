/*
 * Drives GraphPage through its own widgets and plays the board by hand, so nothing goes over a
 * network. A test checks names in the list, types an interval and clicks start; the page then asks
 * the PathSender for a path, FakeQueue records a BoardRequest, and the test ends it with a result
 * it built. What follows is read back from the table, the plot, the saved CSV and the page's
 * SampleStore. The last tests fill a SampleStore directly, with no page in between. The page calls
 * into the queue, so the queue has to be made first and destroyed last.
 */
#include "pages/graph/GraphPage.h"
#include "pages/graph/SampleStore.h"

#include <QBuffer>
#include <QChartView>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The variables are not in alphabetical order here, while the page lists them sorted: humidity,
// label, temperature.
const QByteArray kRecord
    = R"({"variables": {"temperature": 19, "humidity": 40, "label": "on air"}, "id": "1", "name": "aRest", "connected": true})";

// The value goes in as raw JSON, so a caller quotes its own texts: "19" gives a number, "\"on
// air\"" a string. Pins use it too, with return_value as the name.
QByteArray variableReply(const QByteArray &name, const QByteArray &json)
{
    return "{\"" + name + "\": " + json + ", \"id\": \"1\", \"name\": \"aRest\", \"connected\": true}\r\n";
}

// The status is 200 whatever the body holds, so a reply of "<html>" tests the parsing and not the
// status.
Http::Result reply(const QByteArray &body)
{
    Http::Result r;
    r.opened = true;
    r.status = 200;
    r.body = body;
    return r;
}

Http::Result refused()
{
    Http::Result r;
    r.failure = Http::Failure::Refused;
    return r;
}

// Stands in for the window's queue: it hands out handles, remembers what was
// asked for and when, and ends each one as the test says.
class FakeQueue : public QObject
{
public:
    PathSender sender()
    {
        // The sender holds a bare pointer to this queue and must not be called once the queue is
        // gone.
        return [this](const QString &path) {
            // The target is only text here, nothing connects to it. The queue as parent owns the
            // request.
            auto *request
                = new BoardRequest(BoardRequest::Kind::Get, QStringLiteral("http://127.0.0.1:9") + path, path, this);
            // abort() emits this signal and the request is finished within the same call, so a
            // test can check isFinished() and isCancelled() on the next line.
            connect(request, &BoardRequest::abortRequested, this, [request] {
                Http::Result r;
                r.failure = Http::Failure::Cancelled;
                request->finish(r);
            });
            // The three lists grow together: entry i of each belongs to the same request.
            asked << request;
            paths << path;
            times << clock.elapsed();
            return request;
        };
    }

    // Requests asked for and not yet ended.
    int open() const
    {
        // Counts over all requests so far, so a result of 1 also proves that the earlier ones have
        // ended.
        return int(std::count_if(asked.begin(), asked.end(), [](BoardRequest *r) { return !r->isFinished(); }));
    }
    // Needs at least one request; the tests first wait until one has been asked for.
    BoardRequest *last() const { return asked.last(); }

    QElapsedTimer clock;
    QList<BoardRequest *> asked; // children of this object: they outlive the test's look at them
    QStringList paths;
    QList<qint64> times;
};

// A cell without an item reads as an empty string, so a row can be polled while the page is still
// filling it.
QStringList tableRow(QTableWidget *table, int row)
{
    QStringList cells;
    for (int column = 0; column < table->columnCount(); ++column)
        cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return cells;
}

} // namespace

// Qt Test runs init() and cleanup() around each test and each data row, so no row sees the page or
// the requests of another.
class GraphTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_queue = std::make_unique<FakeQueue>();
        // Must run before the page can ask for anything: the sender reads this clock for each
        // request.
        m_queue->clock.start();
        m_page = std::make_unique<GraphPage>(m_queue->sender());
        // The page learns the variables from a 200 reply to "/". Without this the list would lack
        // temperature, humidity and label, which most tests check.
        m_page->takeExchange(QStringLiteral("/"), 200, kRecord);
        m_page->show();
        m_choices = m_page->findChild<QListWidget *>(QStringLiteral("watchChoices"));
        m_interval = m_page->findChild<QDoubleSpinBox *>(QStringLiteral("watchInterval"));
        m_start = m_page->findChild<QPushButton *>(QStringLiteral("startWatch"));
        m_stop = m_page->findChild<QPushButton *>(QStringLiteral("stopWatch"));
        m_latest = m_page->findChild<QTableWidget *>(QStringLiteral("latestValues"));
        // A widget whose object name has changed fails here, and Qt Test then does not run the
        // test body on a null pointer.
        QVERIFY(m_choices && m_interval && m_start && m_stop && m_latest);
    }

    void cleanup()
    {
        // Page before queue: the page still holds the sender that points into the queue, and the
        // requests are the queue's children.
        m_page.reset();
        m_queue.reset();
    }

    void offersTheRecordsVariablesThePinsAndA0()
    {
        QStringList offered;
        for (int i = 0; i < m_choices->count(); ++i)
            offered << m_choices->item(i)->text() + u'=' + m_choices->item(i)->toolTip();
        // Each entry pairs the name shown with the path to be asked, which the page keeps as the
        // tooltip. Variables come first, by name, then nine pins, then A0.
        QCOMPARE(offered,
                 QStringList({"humidity=/humidity", "label=/label", "temperature=/temperature", "GPIO0=/digital/0",
                              "GPIO2=/digital/2", "GPIO4=/digital/4", "GPIO5=/digital/5", "GPIO12=/digital/12",
                              "GPIO13=/digital/13", "GPIO14=/digital/14", "GPIO15=/digital/15", "GPIO16=/digital/16",
                              "A0=/analog/0"}));
        QCOMPARE(m_interval->value(), 1.0);
        QCOMPARE(m_interval->minimum(), 0.1);
        QCOMPARE(m_interval->maximum(), 3600.0);
        QVERIFY(!m_start->isEnabled()); // nothing checked yet

        // A new record keeps what was checked; what is gone from it goes.
        check(QStringLiteral("temperature"));
        check(QStringLiteral("GPIO5"));
        m_page->takeExchange(QStringLiteral("/"), 200, R"({"variables": {"temperature": 20, "pressure": 1}})");
        // humidity and label left with the old record; temperature stays checked although its
        // value changed, and GPIO5 does not depend on the record.
        QCOMPARE(checkedNames(), QStringList({"temperature", "GPIO5"}));
        QCOMPARE(m_choices->item(0)->text(), QStringLiteral("pressure"));
        // Replies to anything else, and what is not a record, change nothing.
        m_page->takeExchange(QStringLiteral("/temperature"), 200, kRecord);
        m_page->takeExchange(QStringLiteral("/"), 200, "<html>");
        m_page->takeExchange(QStringLiteral("/"), 404, kRecord);
        // Had either copy of kRecord been taken, humidity would be back in row 0.
        QCOMPARE(m_choices->item(0)->text(), QStringLiteral("pressure"));
    }

    // One GET at a time, in list order; the next round at the interval.
    void roundsAskInListOrderOneAtATime()
    {
        // Checked in the opposite order to the list, so that the order of the GETs can only come
        // from the list.
        check(QStringLiteral("temperature"));
        check(QStringLiteral("humidity"));
        check(QStringLiteral("GPIO5"));
        setInterval(QStringLiteral("0.3"));
        QTest::mouseClick(m_start, Qt::LeftButton);
        QVERIFY(m_stop->isEnabled());

        const QStringList round = {"/humidity", "/temperature", "/digital/5"};
        for (int r = 0; r < 3; ++r) {
            for (int i = 0; i < 3; ++i) {
                // Requests so far, counted over all rounds: r = 1, i = 2 waits for the sixth.
                QTRY_COMPARE(m_queue->paths.size(), 3 * r + i + 1);
                QCOMPARE(m_queue->paths.last(), round[i]);
                QCOMPARE(m_queue->open(), 1);
                // A pin's value comes under return_value, a variable's under its own name:
                // "/humidity" without its slash.
                const QByteArray field = i == 2 ? "return_value" : round[i].mid(1).toLatin1();
                // Each round has its own value, 20, 21, then 22, so the 22 expected below can only
                // be from the last round.
                m_queue->last()->finish(reply(variableReply(field, QByteArray::number(20 + r))));
            }
        }
        // Round starts 300 ms apart at the least (a timer may come a little late, never early).
        for (int r = 1; r < 3; ++r)
            QVERIFY2(
                m_queue->times[qsizetype(3) * r] - m_queue->times[qsizetype(3) * (r - 1)] >= 295,
                qPrintable(QString::number(m_queue->times[qsizetype(3) * r] - m_queue->times[qsizetype(3) * (r - 1)])));
        QTRY_COMPARE(tableRow(m_latest, 0).mid(0, 2), QStringList({"humidity", "22"}));
        // Column 3 counts the values received, one for each of the three rounds.
        QCOMPARE(tableRow(m_latest, 1).value(3), QStringLiteral("3"));
        QCOMPARE(tableRow(m_latest, 2).mid(0, 2), QStringList({"GPIO5", "22"}));
    }

    // Each GET waits for the one before it: however long the board takes,
    // one request of the watch is out at a time (the window's test holds a
    // board silent for this).
    void eachGetWaitsForTheOneBefore()
    {
        check(QStringLiteral("temperature"));
        check(QStringLiteral("humidity"));
        setInterval(QStringLiteral("0.1"));
        QTest::mouseClick(m_start, Qt::LeftButton);
        QTRY_COMPARE(m_queue->paths.size(), 1);
        QCOMPARE(m_queue->open(), 1);
        m_queue->last()->finish(reply(variableReply("humidity", "41")));
        // Compared at once, without waiting: the next GET of a round goes out from within finish()
        // of the one before.
        QCOMPARE(m_queue->paths.size(), 2);
        QCOMPARE(m_queue->open(), 1);
        m_queue->last()->finish(reply(variableReply("temperature", "19")));
        // Also compared at once: the round is complete, and the third GET has to wait for the
        // interval instead of following the reply.
        QCOMPARE(m_queue->paths.size(), 2);
        QTRY_COMPARE(m_queue->paths.size(), 3);
        QCOMPARE(m_queue->open(), 1);
    }

    // No reply, or a reply without the value: a gap, not a zero, and the
    // table keeps the last value it had.
    void aFailedRoundLeavesAGap_data()
    {
        // An index into failed[] in the test below; the rows and that array must keep the same
        // order.
        QTest::addColumn<int>("how");
        QTest::newRow("refused") << 0;
        QTest::newRow("no such field") << 1;
        QTest::newRow("not JSON") << 2;
    }

    void aFailedRoundLeavesAGap()
    {
        QFETCH(int, how);
        check(QStringLiteral("temperature"));
        setInterval(QStringLiteral("0.1"));
        QTest::mouseClick(m_start, Qt::LeftButton);
        // The second is a good reply that names humidity when temperature was asked for.
        const Http::Result failed[] = {refused(), reply(variableReply("humidity", "40")), reply("<html>")};
        const Http::Result answers[]
            = {reply(variableReply("temperature", "19")), failed[how], reply(variableReply("temperature", "23"))};
        for (int i = 0; i < 3; ++i) {
            QTRY_COMPARE(m_queue->paths.size(), i + 1);
            m_queue->last()->finish(answers[i]);
            // Checked right after the failed round, before the third reply replaces the 19.
            if (i == 1)
                QCOMPARE(tableRow(m_latest, 0).mid(1, 1), QStringList({"19"}));
        }
        QCOMPARE(tableRow(m_latest, 0).value(1), QStringLiteral("23"));
        // Three rounds but two values: a failed round is not counted.
        QCOMPARE(tableRow(m_latest, 0).value(3), QStringLiteral("2"));

        const SampleStore &store = m_page->store();
        // The samples are about 100 ms apart and 400 columns share some 200 ms, so the gap is many
        // columns wide and has to break the line.
        const auto runs = store.decimated(0, store.firstTime(), store.lastTime(), 400).runs;
        QCOMPARE(runs.size(), 2);
        QCOMPARE(runs[0].size(), 1);
        QCOMPARE(runs[0][0].y(), 19.0);
        QCOMPARE(runs[1][0].y(), 23.0);
        // The plot draws the two runs as two series of the one line.
        m_page->stopWatching();
        QList<QLineSeries *> drawn;
        // The casts rely on the plot holding line series alone. Empty ones are passed over, as
        // they draw nothing.
        for (QAbstractSeries *s : m_page->findChild<QChartView *>(QStringLiteral("valuePlot"))->chart()->series()) {
            if (static_cast<QLineSeries *>(s)->count() > 0)
                drawn << static_cast<QLineSeries *>(s);
        }
        QCOMPARE(drawn.size(), 2);
        // One colour, so that the two pieces read as the same value.
        QCOMPARE(drawn[0]->color(), drawn[1]->color());
    }

    void stopEscapeAndCancelEndTheWatch_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Остановить, in flight") << 0;
        QTest::newRow("the queue cancels") << 1;
        QTest::newRow("the window's stop, between rounds") << 2;
    }

    void stopEscapeAndCancelEndTheWatch()
    {
        QFETCH(int, how);
        check(QStringLiteral("temperature"));
        // An hour between rounds, so the timer cannot start a second one while the test looks.
        setInterval(QStringLiteral("3600"));
        QTest::mouseClick(m_start, Qt::LeftButton);
        QTRY_COMPARE(m_queue->paths.size(), 1);
        BoardRequest *inFlight = m_queue->last();
        switch (how) {
        case 0: QTest::mouseClick(m_stop, Qt::LeftButton); break;
        case 1: inFlight->abort(); break; // what Escape makes the queue do to every request
        case 2:
            // The GET ends normally first, which leaves the watch waiting for its timer;
            // stopWatching() then has no request to cancel.
            inFlight->finish(reply(variableReply("temperature", "19")));
            m_page->stopWatching();
            break;
        }
        QVERIFY(inFlight->isFinished());
        // Only the first two ways cut the GET off; in the third it already had its reply.
        QCOMPARE(inFlight->isCancelled(), how != 2);
        QVERIFY(!m_stop->isEnabled());
        QVERIFY(m_start->isEnabled());
        QVERIFY(m_choices->isEnabled());
        QCOMPARE(m_queue->paths.size(), 1);
    }

    void tableAndCsvHoldWhatTheBoardSent()
    {
        check(QStringLiteral("label"));
        check(QStringLiteral("temperature"));
        setInterval(QStringLiteral("0.1"));
        QTest::mouseClick(m_start, Qt::LeftButton);
        // The second label is the text a, "b" once both C++ and JSON escapes are undone: its comma
        // and quotes force the CSV to quote the field. The last is a JSON null, kept as the word
        // null.
        const QByteArray answers[][2] = {{"\"on air\"", "19"}, {"\"a, \\\"b\\\"\"", "23.5"}, {"null", "22"}};
        for (const auto &round : answers) {
            QTRY_COMPARE(m_queue->open(), 1);
            // Finishing label asks for temperature within the call, so last() on the next line is
            // already the other request.
            m_queue->last()->finish(reply(variableReply("label", round[0])));
            m_queue->last()->finish(reply(variableReply("temperature", round[1])));
        }
        QTest::mouseClick(m_stop, Qt::LeftButton);
        QCOMPARE(tableRow(m_latest, 0).mid(0, 2), QStringList({"label", "null"}));
        QCOMPARE(tableRow(m_latest, 1).mid(0, 2), QStringList({"temperature", "22"}));
        QCOMPARE(tableRow(m_latest, 1).value(3), QStringLiteral("3"));
        // Series are numbered like the table's rows, so 1 is temperature in both.
        QCOMPARE(tableRow(m_latest, 1).value(2),
                 QDateTime::fromMSecsSinceEpoch(m_page->store().latestTime(1)).toString(u"hh:mm:ss"));
        // The text is not a number: the plot draws temperature alone.
        const QString described = m_page->findChild<QChartView *>(QStringLiteral("valuePlot"))->accessibleDescription();
        // Both names are given although one is not drawn, and the count is 3, not the six samples
        // held. The comparison stops before the time span, which differs from run to run.
        QVERIFY2(described.startsWith(u"label, temperature: 3 отсчёта за "), qPrintable(described));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("watch.csv"));
        QTest::mouseClick(m_page->findChild<QPushButton *>(QStringLiteral("saveCsv")), Qt::LeftButton);
        // The click returns with the dialog still open, so the dialog must not block in a loop of
        // its own.
        auto *dialog = m_page->findChild<QFileDialog *>(QStringLiteral("saveCsvDialog"));
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isVisible());
        // This is the object name inside Qt's own file dialog; the platform's native dialog has no
        // such child.
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(file);
        QTest::keyClick(name, Qt::Key_Return);
        QTRY_VERIFY(QFile::exists(file));
        // The file may exist before it is complete, so the page's message is waited for before
        // reading. Three rounds of two values make 6.
        QTRY_COMPARE(m_page->findChild<QLabel *>(QStringLiteral("saveResult"))->text(),
                     QStringLiteral("Сохранено отсчётов: 6"));

        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = csv.readAll().split('\n');
        QCOMPARE(lines.size(), 8); // header, six samples, and after the last CRLF nothing
        // Splitting at the line feed leaves the carriage return, which shows that lines end in
        // CRLF.
        QCOMPARE(lines[0], QByteArray("time,name,value\r"));
        QStringList rows;
        qint64 previous = 0;
        for (int i = 1; i < 7; ++i) {
            QVERIFY(lines[i].endsWith('\r'));
            const QByteArray line = lines[i].chopped(1);
            // The first comma ends the time; later ones may belong to a quoted value.
            const int comma = int(line.indexOf(','));
            const QDateTime time = QDateTime::fromString(QString::fromLatin1(line.left(comma)), Qt::ISODateWithMs);
            QVERIFY2(time.isValid(), line.constData());
            // The parser also accepts a time without milliseconds or offset, so their presence is
            // checked separately.
            QVERIFY(QRegularExpression(QStringLiteral("\\.\\d{3}([+-]\\d\\d:\\d\\d|Z)$"))
                        .match(QString::fromLatin1(line.left(comma)))
                        .hasMatch());
            // Equal times are allowed: two samples can fall in the same millisecond.
            QVERIFY(time.toMSecsSinceEpoch() >= previous);
            previous = time.toMSecsSinceEpoch();
            rows << QString::fromUtf8(line.mid(comma + 1));
        }
        QCOMPARE(rows,
                 QStringList({"label,on air", "temperature,19", "label,\"a, \"\"b\"\"\"", "temperature,23.5",
                              "label,null", "temperature,22"}));
    }

    void atMostSixteenValues()
    {
        m_page->takeExchange(QStringLiteral("/"), 200,
                             R"({"variables": {"a": 1, "b": 2, "c": 3, "d": 4, "e": 5, "f": 6, "g": 7}})");
        // Seven variables, nine pins and A0: one more than may be checked.
        QCOMPARE(m_choices->count(), 16 + 1);
        for (int i = 0; i < m_choices->count(); ++i)
            check(m_choices->item(i)->text());
        // The seventeenth, A0, cannot be checked while sixteen are.
        QCOMPARE(checkedNames().size(), 16);
        QVERIFY(!checkedNames().contains(u"A0"));
        QVERIFY(!(m_choices->item(16)->flags() & Qt::ItemIsEnabled));
        // Space toggles, so this second check() unchecks a and frees a place for A0.
        check(QStringLiteral("a"));
        check(QStringLiteral("A0"));
        QCOMPARE(checkedNames().size(), 16);
        QVERIFY(checkedNames().contains(u"A0"));

        setInterval(QStringLiteral("3600"));
        QTest::mouseClick(m_start, Qt::LeftButton);
        QTRY_COMPARE(m_queue->paths.size(), 1);
        // a is no longer checked, so the round begins with b.
        QCOMPARE(m_queue->paths.first(), QStringLiteral("/b"));
        QCOMPARE(m_latest->rowCount(), 16);
    }

    // The oldest go first, texts with them; what stays is whole.
    void theStoreKeepsTheLastHundredThousand()
    {
        SampleStore store;
        store.reset({QStringLiteral("t"), QStringLiteral("s")});
        const qint64 t0 = 1'700'000'000'000;
        // These two are the oldest of series 1 and the ones that must be pushed out below.
        store.addText(1, t0, QStringLiteral("first"));
        store.addGap(1, t0 + 1);
        // Ten more than fit: samples 0 to 9 go, and series 0 then starts at t0 + 10.
        for (int i = 0; i < SampleStore::kCapacity + 10; ++i)
            store.addNumber(0, t0 + i, i % 7 == 3 ? -i : i);
        // Exactly kCapacity texts, which with the text and the gap above is two too many. Series 1
        // then starts at s2.
        for (int i = 2; i < SampleStore::kCapacity + 2; ++i)
            store.addText(1, t0 + i, QStringLiteral("s%1").arg(i));
        QCOMPARE(store.sampleCount(0), SampleStore::kCapacity);
        QCOMPARE(store.sampleCount(1), SampleStore::kCapacity);
        QCOMPARE(store.latestText(0), QString::number(SampleStore::kCapacity + 9));
        QCOMPARE(store.latestText(1), QStringLiteral("s%1").arg(SampleStore::kCapacity + 1));
        // The earliest over both series: t0 + 2 of series 1, not t0 + 10 of series 0.
        QCOMPARE(store.firstTime(), t0 + 2);

        QBuffer csv;
        csv.open(QIODevice::WriteOnly);
        QVERIFY(store.writeCsv(&csv));
        const QList<QByteArray> lines = csv.data().split('\n');
        // A header, kCapacity rows for each series, and the empty piece after the last line end.
        QCOMPARE(lines.size(), 2 * SampleStore::kCapacity + 2);
        // Rows are ordered by time across the series, so s2 comes before anything of series 0.
        QVERIFY(lines[1].endsWith(",s,s2\r"));
        QVERIFY(!csv.data().contains("first"));
    }

    // However many samples, a column gives two points, and the extremes of
    // each column are among them.
    void decimationKeepsEachColumnsExtremes()
    {
        SampleStore store;
        store.reset({QStringLiteral("t")});
        // 500 samples a column. The spikes fall in columns 24 and 80, since 12345 / 500 = 24 and
        // 40001 / 500 = 80.
        const int n = 50'000, columns = 100;
        for (int i = 0; i < n; ++i)
            store.addNumber(0, i, i == 12'345 ? 1e6 : i == 40'001 ? -1e6 : std::sin(i / 100.0));
        const SampleStore::Line line = store.decimated(0, 0, n - 1, columns);
        QCOMPARE(line.runs.size(), 1);
        QCOMPARE(line.runs[0].size(), 2 * columns);
        QVERIFY(line.runs[0].contains(QPointF(12'345, 1e6)));
        QVERIFY(line.runs[0].contains(QPointF(40'001, -1e6)));
        QCOMPARE(line.low, -1e6);
        QCOMPARE(line.high, 1e6);
        for (int i = 1; i < line.runs[0].size(); ++i)
            QVERIFY(line.runs[0][i].x() > line.runs[0][i - 1].x());
        // Each column's lowest and highest: here the sine's, column by column.
        for (int c = 0; c < columns; ++c) {
            // In these two columns a spike is one of the extremes, so the sine alone does not give
            // the expected pair.
            if (c == 12'345 / 500 || c == 40'001 / 500)
                continue;
            // Both start outside the sine's range of -1 to 1, so the column's first sample
            // replaces them.
            double low = 2, high = -2;
            for (int i = c * 500; i < (c + 1) * 500; ++i) {
                low = std::min(low, std::sin(i / 100.0));
                high = std::max(high, std::sin(i / 100.0));
            }
            // Column c owns points 2c and 2c + 1. They stand in time order, so either one may be
            // the lower.
            const QPointF a = line.runs[0][qsizetype(2) * c], b = line.runs[0][qsizetype(2) * c + 1];
            QCOMPARE(std::min(a.y(), b.y()), low);
            QCOMPARE(std::max(a.y(), b.y()), high);
        }
    }

    // A gap a column wide or more breaks the line; narrower ones, which no
    // pixel could show, do not cut it into more series.
    void gapsBreakTheLineWhereTheyShow_data()
    {
        QTest::addColumn<int>("every");  // a gap every this many samples
        QTest::addColumn<int>("length"); // of this many samples
        QTest::addColumn<int>("runs");
        QTest::newRow("single failed rounds") << 3 << 1 << 1;
        QTest::newRow("outages of two columns") << 5000 << 1000 << 10;
        QTest::newRow("outages of half a column") << 2000 << 250 << 1;
    }

    void gapsBreakTheLineWhereTheyShow()
    {
        QFETCH(int, every);
        QFETCH(int, length);
        QFETCH(int, runs);
        SampleStore store;
        store.reset({QStringLiteral("g")});
        const int n = 50'000, columns = 100; // 500 samples a column
        for (int i = 0; i < n; ++i) {
            // The gaps close each block: with 5000 and 1000, samples 4000 to 4999 are missing,
            // then 9000 to 9999. The tenth gap ends the data and has nothing after it, hence ten
            // runs and not eleven.
            if (i % every >= every - length)
                store.addGap(0, i);
            else
                store.addNumber(0, i, i % 17);
        }
        QCOMPARE(store.decimated(0, 0, n - 1, columns).runs.size(), runs);
    }

private:
    // As a user does: the row made current, then Space.
    void check(const QString &name)
    {
        const QList<QListWidgetItem *> items = m_choices->findItems(name, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        m_choices->setFocus();
        m_choices->setCurrentItem(items.first());
        // Toggles the item: a name already checked becomes unchecked, and a disabled item stays as
        // it is.
        QTest::keyClick(m_choices, Qt::Key_Space);
    }

    // Names come in list order, whatever the order in which they were checked.
    QStringList checkedNames() const
    {
        QStringList names;
        for (int i = 0; i < m_choices->count(); ++i) {
            if (m_choices->item(i)->checkState() == Qt::Checked)
                names << m_choices->item(i)->text();
        }
        return names;
    }

    // Typed as the box's locale writes it.
    void setInterval(const QString &typed)
    {
        // The argument is written with a point; the box gets the same number in its own locale,
        // such as 0,3.
        const double seconds = typed.toDouble();
        m_interval->setFocus();
        m_interval->selectAll();
        // One decimal is typed, so an interval with more would fail the comparison at the end.
        QTest::keyClicks(m_interval, m_interval->locale().toString(seconds, 'f', 1));
        // Leaving the box makes it take the typed text as its value.
        QTest::keyClick(m_interval, Qt::Key_Tab);
        QCOMPARE(m_interval->value(), seconds);
    }

    // Declared before the page, so that it is also destroyed after it if cleanup() has not run.
    std::unique_ptr<FakeQueue> m_queue;
    std::unique_ptr<GraphPage> m_page;
    // This and the pointers below belong to the page; init() sets them again for each new page.
    QListWidget *m_choices = nullptr;
    QDoubleSpinBox *m_interval = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QTableWidget *m_latest = nullptr;
};

QTEST_MAIN(GraphTest)
#include "tst_graph.moc"
