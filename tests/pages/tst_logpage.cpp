/*
 * Feeds made-up log entries straight into a LogPage and checks what it keeps, shows, copies and
 * reads out. Entries come from exchange() and go in through page.add(); results are read either
 * from page.model() or from the list, the reply view and the actions, which are found by object
 * name. Making a row current in the list is what fills the reply view and sets which actions are
 * enabled, so tests of those do it first. Every test run builds its own page, but the clipboard is
 * shared by the whole process, so what one run copies is still there in the next.
 */
#include "pages/log/LogModel.h"
#include "pages/log/LogPage.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QtTest>

namespace {

constexpr qint64 MiB = qint64(1024) * 1024;

// The number goes into both the time and the URL, so entries can be told apart and an expected one
// rebuilt by calling this again: exchange(5) is at 12:00:05 and its URL ends in /5.
LogEntry exchange(int number, qint64 replyBytes = 2, int urlLength = 0)
{
    LogEntry e;
    e.time = QDateTime(QDate(2024, 5, 1), QTime(12, 0)).addSecs(number);
    e.url = QStringLiteral("http://127.0.0.1:8080/%1").arg(number);
    if (urlLength > e.url.size())
        e.url += QString(urlLength - e.url.size(), u'x');
    e.answered = true;
    e.status = 200;
    e.outcome = QStringLiteral("HTTP 200");
    // ASCII filler, so a reply has as many characters as bytes.
    e.reply = QByteArray(replyBytes, 'r');
    e.bytes = replyBytes;
    e.sent = true;
    return e;
}

// As the page writes sizes: "16 777 216", its spaces unbreakable.
QString number(qint64 n)
{
    // The locale is named outright, so the expected text doesn't depend on the machine's settings.
    return QLocale(QLocale::Russian).toString(n);
}

} // namespace

// The log's limits, fed directly: rows, and replies' bytes in all.
class LogPageTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs a _data slot first, then calls the slot of the same name once for each row made
    // here.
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
        // An empty log has no entry(0) to compare.
        if (rows == 0)
            return;
        // Newest first; the oldest ones went.
        QCOMPARE(model->entry(0).url, exchange(added - 1).url);
        // The numbers left run from added - rows to added - 1: with 2,500 added and 1,000 kept,
        // the last row is number 1500.
        QCOMPARE(model->entry(rows - 1).url, exchange(added - rows).url);
        // Each entry carries the default two bytes, so a row that goes must take its bytes off the
        // sum: 2,500 added leave 2,000, not 5,000.
        QCOMPARE(model->keptReplyBytes(), 2 * qint64(rows));
    }

    void keepsSixteenMiBOfReplies_data()
    {
        // The two lists run in opposite directions: the reply at index i has its flag at size - 1
        // - i.
        QTest::addColumn<QList<qint64>>("replies"); // in the order added
        QTest::addColumn<QList<bool>>("kept");      // newest first
        QTest::newRow("16 of 1 MiB") << QList<qint64>(16, MiB) << QList<bool>(16, true);
        QTest::newRow("17 of 1 MiB: the oldest goes")
            << QList<qint64>(17, MiB) << QList<bool>(16, true) + QList<bool> {false};
        // The limit is inclusive: a reply that fills it exactly stays.
        QTest::newRow("one of 16 MiB") << QList<qint64> {16 * MiB} << QList<bool> {true};
        // One byte over is enough, and the older reply goes whole, not trimmed to fit.
        QTest::newRow("16 MiB, then one byte") << QList<qint64> {16 * MiB, 1} << QList<bool> {true, false};
        QTest::newRow("small ones, then 16 MiB")
            << QList<qint64> {10, 20, 16 * MiB} << QList<bool> {true, false, false};
        // 1 + 8 + 7 MiB fill the limit and the last one makes 17. Letting the first go brings the
        // sum back to 16, so the larger ones stay.
        QTest::newRow("the one let go is the oldest, not the largest")
            << QList<qint64> {MiB, 8 * MiB, 7 * MiB, MiB} << QList<bool> {true, true, true, false};
        // Empty replies leave the sum at 16 MiB, so nothing is pushed out, and they count as kept
        // themselves.
        QTest::newRow("no reply costs nothing") << QList<qint64> {16 * MiB, 0, 0} << QList<bool> {true, true, true};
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
            // Row 0 is the reply added last, hence the index from the end. A reply let go reads as
            // empty while its row stays.
            QCOMPARE(model->entry(r).reply.size(), model->replyKept(r) ? replies[replies.size() - 1 - r] : 0);
        }
        QCOMPARE(seen, kept);
        // The model's own count is held against a sum taken afresh from the rows.
        QCOMPARE(model->keptReplyBytes(), total);
        QVERIFY(total <= LogModel::kMaxReplyBytes);
    }

    // URLs as long as the URL box holds: the rows' texts stay bounded too.
    void longUrlsPushOutOldRows()
    {
        LogPage page;
        // Empty replies keep the limit on reply bytes out of this, and 1,000 entries alone
        // wouldn't pass the limit on rows.
        for (int i = 0; i < 1000; ++i)
            page.add(exchange(i, 0, 32767));
        const LogModel *model = page.model();
        // Two bytes for each UTF-16 character of the URL and of the 8 in "HTTP 200": 65,550 bytes
        // a row.
        const qint64 perRow = qint64(2) * (32767 + 8);
        QVERIFY(model->rowCount() < 1000);
        QVERIFY(qint64(model->rowCount()) * perRow <= LogModel::kMaxTextBytes);
        // One more row would not have fitted, so no more were dropped than needed.
        QVERIFY(qint64(model->rowCount() + 1) * perRow > LogModel::kMaxTextBytes);
        QCOMPARE(model->entry(0).url, exchange(999, 0, 32767).url);
    }

    void aReplyLetGoSaysSo()
    {
        LogPage page;
        page.add(exchange(0, 10));
        // Fills the limit alone, so the ten bytes before it go; that older entry is now row 1.
        page.add(exchange(1, 16 * MiB));
        page.show();
        auto *list = page.findChild<QTreeView *>("logList");
        list->setCurrentIndex(list->model()->index(1, 0));
        QCOMPARE(
            page.findChild<QPlainTextEdit *>("logReply")->toPlainText(),
            QStringLiteral("Ответ уже не хранится: журнал держит не более 16 МиБ ответов, новые вытесняют старые"));
        QVERIFY(!list->findChild<QAction *>("copyReply")->isEnabled());
        QVERIFY(list->findChild<QAction *>("copyUrl")->isEnabled());
    }

    // What the view shows is what can be read, whatever the reply; the copy takes it whole.
    void aLongReplyShowsItsHead_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("head"); // what the view starts with
        QTest::addColumn<QString>("note"); // its last line; empty: the reply is shown whole
        // %1: the reply's bytes.
        const QString cutNote = QStringLiteral("Показаны первые ") + number(LogPage::kShownChars - 1)
            + QStringLiteral(" знаков ответа в %1 байт; весь ответ копирует «Копировать ответ»");
        // Exactly at the limit there is no cut. One character more and the ellipsis takes the last
        // place, which is why the cut rows keep 3999.
        const QByteArray fits(LogPage::kShownChars, 'f');
        QTest::newRow("as long as is shown") << fits << QString::fromLatin1(fits) << QString();
        QTest::newRow("256 KiB, no space") << QByteArray(qsizetype(256) * 1024, 'r') << QString(3999, u'r') + u'…'
                                           << cutNote.arg(number(qsizetype(256) * 1024));
        QTest::newRow("16 MiB, no space")
            << QByteArray(16 * MiB, 'r') << QString(3999, u'r') + u'…' << cutNote.arg(number(16 * MiB));
        QByteArray lines;
        for (int i = 0; lines.size() < 100'000; ++i)
            lines += QByteArray::number(i) + '\n';
        // Line breaks count as characters of the head too.
        QTest::newRow("many short lines")
            << lines << QString::fromLatin1(lines.first(3999)) + u'…' << cutNote.arg(number(lines.size()));
#ifndef _WIN32
        // Two bytes a letter: 4,000 letters are 8,000 bytes, and none is split.
        // (Windows reads a reply in its ANSI code page, a byte a letter.)
        const QByteArray cyrillic = QString(6000, u'ж').toUtf8();
        // The head is counted in letters but the note in bytes: 6,000 letters give 12000.
        QTest::newRow("letters of two bytes") << cyrillic << QString(3999, u'ж') + u'…' << cutNote.arg(number(12000));
#endif
    }

    void aLongReplyShowsItsHead()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, head);
        QFETCH(QString, note);
        LogPage page;
        LogEntry e = exchange(0);
        e.reply = reply;
        // Set along with the reply, as exchange() left the size of its own two bytes here.
        e.bytes = reply.size();
        page.add(e);
        page.show();
        auto *list = page.findChild<QTreeView *>("logList");
        list->setCurrentIndex(list->model()->index(0, 0));
        const QString shown = page.findChild<QPlainTextEdit *>("logReply")->toPlainText();
        if (note.isEmpty()) {
            QCOMPARE(shown, head);
        } else {
            // A text view's plain text has every space plain.
            QCOMPARE(shown, QString(head + u'\n' + note).replace(QChar::Nbsp, u' '));
        }
        // Otherwise text copied in an earlier run could pass for this one's.
        QApplication::clipboard()->clear();
        // Triggering a disabled action does nothing, so this also needs the action to be enabled.
        list->findChild<QAction *>("copyReply")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8(reply));
    }

    // A URL as long as the URL box holds: its cell and tool tip show a head
    // and say how long it is; "Копировать URL" copies it whole.
    void aLongUrlShowsItsHead()
    {
        LogPage page;
        page.add(exchange(0, 2, 32767));
        page.show();
        const LogModel *model = page.model();
        const QModelIndex cell = model->index(0, LogModel::Request);
        const QString shown = cell.data().toString();
        // The ellipsis is counted in the limit; chopped(1) below takes it off, and what is left
        // must be the URL's beginning.
        QCOMPARE(shown.size(), LogModel::kCellChars);
        QVERIFY(shown.endsWith(u'…'));
        QVERIFY(model->entry(0).url.startsWith(shown.chopped(1)));
        QVERIFY(cell.data(Qt::AccessibleTextRole).toString().size() <= LogModel::kCellChars);
        QVERIFY(
            cell.data(Qt::ToolTipRole)
                .toString()
                .endsWith(QStringLiteral("(всего %1 знаков; весь URL копирует «Копировать URL»)").arg(number(32767))));
        auto *list = page.findChild<QTreeView *>("logList");
        list->setCurrentIndex(cell);
        list->findChild<QAction *>("copyUrl")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), model->entry(0).url);
    }

    // A row is read once, in the order the cells are read: what was asked
    // (the path alone on the board the window points at), how it ended, when.
    void aRowIsReadPathFirst_data()
    {
        QTest::addColumn<QString>("board");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("request");
        QTest::newRow("the current board") << "http://127.0.0.1:8080"
                                           << "http://127.0.0.1:8080/digital/13"
                                           << "/digital/13";
        // Nothing is left once the board is taken off, so a slash stands for it.
        QTest::newRow("its root") << "http://127.0.0.1:8080"
                                  << "http://127.0.0.1:8080"
                                  << "/";
        QTest::newRow("a query at once") << "http://127.0.0.1:8080"
                                         << "http://127.0.0.1:8080?x=1"
                                         << "?x=1";
        QTest::newRow("another host") << "http://127.0.0.2:8080"
                                      << "http://127.0.0.1:8080/digital/13"
                                      << "http://127.0.0.1:8080/digital/13";
        // The board's text does begin this URL, but cutting it off would leave "80/x": the match
        // has to end where the port does.
        QTest::newRow("a port that only begins the same") << "http://127.0.0.1:80"
                                                          << "http://127.0.0.1:8080/x"
                                                          << "http://127.0.0.1:8080/x";
        QTest::newRow("no board yet") << ""
                                      << "http://127.0.0.1:8080/x"
                                      << "http://127.0.0.1:8080/x";
    }

    void aRowIsReadPathFirst()
    {
        QFETCH(QString, board);
        QFETCH(QString, url);
        QFETCH(QString, request);
        LogPage page;
        // Number 5 is read below as "12:00:05", the 91 bytes as "91 байт", and the 400
        // microseconds as "0,4 мс".
        LogEntry e = exchange(5, 91);
        e.url = url;
        e.duration = std::chrono::microseconds(400);
        page.add(e);
        // Comes after add(), so a row already in the log has to follow the board too.
        page.setCurrentBoard(board);
        page.show();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(page.findChild<QTreeView *>("logList"));
        QVERIFY(list && list->tableInterface());
        QStringList read, headers;
        for (int c = 0; c < list->tableInterface()->columnCount(); ++c) {
            QAccessibleInterface *cell = list->tableInterface()->cellAt(0, c);
            QVERIFY(cell);
            read << cell->text(QAccessible::Name);
            // Qt makes these afresh and keeps them nowhere: they are ours to let go.
            for (QAccessibleInterface *h : cell->tableCellInterface()->columnHeaderCells()) {
                headers << h->text(QAccessible::Name);
                // Deleting goes by id, and registering is what gives the interface one.
                QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(h));
            }
        }
        QCOMPARE(read, (QStringList {request, "HTTP 200", "12:00:05", "91 байт", "0,4 мс"}));
        QCOMPARE(headers, (QStringList {"Запрос", "Итог", "Время", "Байт", "Длилось"}));
    }

    // curl may repeat only what went out.
    void curlOnlyForWhatWasSent_data()
    {
        QTest::addColumn<bool>("sent");
        QTest::newRow("sent") << true;
        QTest::newRow("never sent") << false;
    }

    void curlOnlyForWhatWasSent()
    {
        QFETCH(bool, sent);
        LogPage page;
        LogEntry e = exchange(0);
        e.sent = sent;
        page.add(e);
        page.show();
        auto *list = page.findChild<QTreeView *>("logList");
        list->setCurrentIndex(list->model()->index(0, 0));
        QCOMPARE(list->findChild<QAction *>("copyCurl")->isEnabled(), sent);
        QVERIFY(list->findChild<QAction *>("copyUrl")->isEnabled());
        // A marker: it must survive when nothing was sent and be replaced when something was, so
        // the comparison below checks both cases.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        list->findChild<QAction *>("copyCurl")->trigger();
        QCOMPARE(QApplication::clipboard()->text() == QStringLiteral("before"), !sent);
    }
};

QTEST_MAIN(LogPageTest)
#include "tst_logpage.moc"
