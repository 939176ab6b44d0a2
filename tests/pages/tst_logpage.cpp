/*
 * Adds made-up exchanges to a LogPage and reads back through its LogModel what was kept. Three
 * limits are tried: rows, reply bytes and text bytes. Passing the first or third drops whole rows,
 * while passing the second empties old replies and leaves their rows. The last test goes through
 * the widgets instead, checking what the user sees and can copy. Each test builds its own page,
 * and model row 0 is the newest entry.
 */
#include "pages/log/LogModel.h"
#include "pages/log/LogPage.h"

#include <QAction>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QtTest>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// The number alone fixes the time and the start of the URL, so a test can call this again with the
// same arguments to rebuild the URL it expects.
LogEntry exchange(int number, qint64 replyBytes = 2, int urlLength = 0)
{
    LogEntry e;
    e.time = QDateTime(QDate(2024, 5, 1), QTime(12, 0)).addSecs(number);
    e.url = QStringLiteral("http://127.0.0.1:8080/%1").arg(number);
    // Padding goes at the end, so the number still tells long URLs apart: for 999 the 25
    // characters gain 32,742 more. The default of 0 leaves the URL as it is.
    if (urlLength > e.url.size())
        e.url += QString(urlLength - e.url.size(), u'x');
    e.answered = true;
    e.status = 200;
    e.outcome = QStringLiteral("HTTP 200");
    e.reply = QByteArray(replyBytes, 'r');
    e.bytes = replyBytes;
    return e;
}

} // namespace

// The log's limits, fed directly: rows, and replies' bytes in all.
class LogPageTest : public QObject
{
    Q_OBJECT

private slots:
    void keepsTheLastThousandRows_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("rows");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("999") << 999 << 999;
        QTest::newRow("1,000") << 1000 << 1000;
        QTest::newRow("1,001") << 1001 << 1000;
        QTest::newRow("2,500") << 2500 << 1000;
    }

    void keepsTheLastThousandRows()
    {
        QFETCH(int, added);
        QFETCH(int, rows);
        LogPage page;
        for (int i = 0; i < added; ++i)
            page.add(exchange(i));
        const LogModel *model = page.model();
        QCOMPARE(model->rowCount(), rows);
        // With no rows there is no entry(0) to read.
        if (rows == 0)
            return;
        // Newest first; the oldest ones went.
        QCOMPARE(model->entry(0).url, exchange(added - 1).url);
        // With 2,500 added and 1,000 kept, the last row holds number 1,500.
        QCOMPARE(model->entry(rows - 1).url, exchange(added - rows).url);
        // Dropped rows must take their replies out of the total: 1,000 rows of 2 bytes count
        // 2,000, however many were added.
        QCOMPARE(model->keptReplyBytes(), 2 * qint64(rows));
    }

    void keepsSixteenMiBOfReplies_data()
    {
        QTest::addColumn<QList<qint64>>("replies"); // in the order added
        QTest::addColumn<QList<bool>>("kept");      // newest first
        QTest::newRow("16 of 1 MiB") << QList<qint64>(16, MiB) << QList<bool>(16, true);
        QTest::newRow("17 of 1 MiB: the oldest goes") << QList<qint64>(17, MiB)
                                                       << QList<bool>(16, true) + QList<bool>{false};
        QTest::newRow("one of 16 MiB") << QList<qint64>{16 * MiB} << QList<bool>{true};
        // One byte over the limit costs the whole older reply; it is not cut short to fit.
        QTest::newRow("16 MiB, then one byte") << QList<qint64>{16 * MiB, 1} << QList<bool>{true, false};
        QTest::newRow("small ones, then 16 MiB") << QList<qint64>{10, 20, 16 * MiB} << QList<bool>{true, false, false};
        // These make 17 MiB; letting the first 1 MiB go brings the total to exactly 16, so the 8
        // MiB reply stays.
        QTest::newRow("the one let go is the oldest, not the largest")
            << QList<qint64>{MiB, 8 * MiB, 7 * MiB, MiB} << QList<bool>{true, true, true, false};
        // Empty replies add nothing to a total already at the limit, and they count as kept.
        QTest::newRow("no reply costs nothing") << QList<qint64>{16 * MiB, 0, 0} << QList<bool>{true, true, true};
    }

    void keepsSixteenMiBOfReplies()
    {
        QFETCH(QList<qint64>, replies);
        QFETCH(QList<bool>, kept);
        LogPage page;
        for (qsizetype i = 0; i < replies.size(); ++i)
            page.add(exchange(int(i), replies[i]));
        const LogModel *model = page.model();
        QCOMPARE(model->rowCount(), int(replies.size())); // rows stay
        QList<bool> seen;
        qint64 total = 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            seen << model->replyKept(r);
            total += model->entry(r).reply.size();
            // Rows run newest first, so row r was added at index size - 1 - r. A reply let go
            // reads as empty.
            QCOMPARE(model->entry(r).reply.size(), model->replyKept(r) ? replies[replies.size() - 1 - r] : 0);
        }
        QCOMPARE(seen, kept);
        // The sum comes from the entries themselves, which checks the model's own count against
        // what it holds.
        QCOMPARE(model->keptReplyBytes(), total);
        QVERIFY(total <= LogModel::kMaxReplyBytes);
    }

    // URLs as long as the URL box holds: the rows' texts stay bounded too.
    void longUrlsPushOutOldRows()
    {
        LogPage page;
        for (int i = 0; i < 1000; ++i)
            page.add(exchange(i, 0, 32767));
        const LogModel *model = page.model();
        // Two bytes per UTF-16 character, for the URL's 32,767 and the 8 of "HTTP 200", make
        // 65,550 a row. Replies are empty here, so their limit plays no part.
        const qint64 perRow = 2 * (32767 + 8);
        QVERIFY(model->rowCount() < 1000);
        QVERIFY(qint64(model->rowCount()) * perRow <= LogModel::kMaxTextBytes);
        // One more row would not fit, so no more were dropped than needed.
        QVERIFY(qint64(model->rowCount() + 1) * perRow > LogModel::kMaxTextBytes);
        QCOMPARE(model->entry(0).url, exchange(999, 0, 32767).url);
    }

    void aReplyLetGoSaysSo()
    {
        LogPage page;
        page.add(exchange(0, 10));
        // Together the two replies exceed the limit by 10 bytes, so the older one goes.
        page.add(exchange(1, 16 * MiB));
        page.show();
        auto *list = page.findChild<QTreeView *>("logList");
        // Row 1 is the older entry; its URL can still be copied though its reply cannot.
        list->setCurrentIndex(list->model()->index(1, 0));
        QCOMPARE(page.findChild<QPlainTextEdit *>("logReply")->toPlainText(),
                 QStringLiteral("Ответ уже не хранится: журнал держит не более 16 МиБ ответов, новые вытесняют старые"));
        QVERIFY(!list->findChild<QAction *>("copyReply")->isEnabled());
        QVERIFY(list->findChild<QAction *>("copyUrl")->isEnabled());

        // A long reply shows its head; the copy takes it whole.
        list->setCurrentIndex(list->model()->index(0, 0));
        const QString shown = page.findChild<QPlainTextEdit *>("logReply")->toPlainText();
        QVERIFY(shown.startsWith(QString(LogPage::kShownBytes, u'r') + u'\n'));
        QVERIFY(shown.endsWith(QStringLiteral("показаны первые 262 144 байт из 16 777 216; весь ответ копирует «Копировать ответ»")));
        list->findChild<QAction *>("copyReply")->trigger();
        // Each 'r' byte becomes one character, so the text's size equals the byte count.
        QCOMPARE(QApplication::clipboard()->text().size(), 16 * MiB);
    }
};

QTEST_MAIN(LogPageTest)
#include "tst_logpage.moc"
