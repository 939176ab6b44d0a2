/*
 * Keeps the log's entries in a deque whose front is row 0 and answers the view's questions about
 * them. Entries come in through add(), which first drops old rows to make room, then inserts the
 * new one, then lets old replies go, keeping m_textBytes and m_replyBytes in step throughout.
 * Outside the model an entry is known by a number that stays the same while its row moves down;
 * rowOf() turns one into the other. Cell texts are built on request by data(), which cuts long
 * requests and words them differently for screen readers.
 */
#include "pages/log/LogModel.h"

#include <QLocale>

namespace {

const QLocale &russian()
{
    static const QLocale locale(QLocale::Russian);
    return locale;
}

// "0,4 мс", "37 мс", "2,5 с".
QString durationText(std::chrono::microseconds d)
{
    const double ms = double(d.count()) / 1000.0;
    // The unit is chosen before rounding, so 9,960 µs still takes this branch and reads "10,0 мс".
    if (ms < 10)
        return russian().toString(ms, 'f', 1) + QStringLiteral(" мс");
    if (ms < 10'000)
        return russian().toString(qRound64(ms)) + QStringLiteral(" мс");
    return russian().toString(ms / 1000.0, 'f', 1) + QStringLiteral(" с");
}

} // namespace

LogModel::LogModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

qint64 LogModel::textBytes(const LogEntry &e)
{
    // A QString holds two bytes per UTF-16 unit. add() and dropOldestRow() both count with this,
    // so an entry's texts must stay unchanged while its row is kept, or m_textBytes drifts.
    return 2 * (e.url.size() + e.host.size() + e.address.size() + e.outcome.size());
}

int LogModel::rowOf(qint64 number) const
{
    // New rows go to the front, so an entry's row and number add up to m_added - 1. With 5 added,
    // entry 4 is row 0 and entry 1 is row 3; if 3 rows are left, row 3 is past the end and gives
    // -1. A number not yet given out makes the row negative.
    const qint64 row = m_added - 1 - number;
    return number >= 0 && row >= 0 && row < qint64(m_rows.size()) ? int(row) : -1;
}

qint64 LogModel::add(LogEntry entry)
{
    // The exchange may have reserved room for a longer body than came.
    if (entry.reply.capacity() - entry.reply.size() > 4096)
        entry.reply = QByteArray(entry.reply.constData(), entry.reply.size());
    const qint64 text = textBytes(entry);
    // Room is made before the insert, so the new row is never the one dropped. An entry whose text
    // alone exceeds the limit empties the log and is still added.
    while (!m_rows.empty() && (int(m_rows.size()) >= kMaxRows || m_textBytes + text > kMaxTextBytes))
        dropOldestRow();

    beginInsertRows({}, 0, 0);
    // The size is read before std::move hands the entry to the deque.
    m_replyBytes += entry.reply.size();
    m_textBytes += text;
    m_rows.push_front({std::move(entry), true});
    endInsertRows();

    // Oldest first; the newest reply stays whatever its size, being at most the limit.
    for (size_t i = m_rows.size(); i-- > 1 && m_replyBytes > kMaxReplyBytes;) {
        // The loop's test compares i before lowering it: with 3 rows it visits 2, then 1, and
        // leaves row 0 out.
        Row &row = m_rows[i];
        if (!row.replyKept)
            continue;
        m_replyBytes -= row.entry.reply.size();
        row.entry.reply = QByteArray();
        row.replyKept = false;
        const int r = int(i);
        emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
    }
    // The counter includes rows dropped since, so a number is not given out twice.
    return m_added++;
}

void LogModel::dropOldestRow()
{
    // Needs at least one row, which the loop in add() checks.
    const int last = int(m_rows.size()) - 1;
    beginRemoveRows({}, last, last);
    const Row &row = m_rows.back();
    // Both sums are lowered before pop_back(), which ends the life of what `row` refers to. A
    // reply let go earlier has size 0 by now and is not subtracted twice.
    m_replyBytes -= row.entry.reply.size();
    m_textBytes -= textBytes(row.entry);
    m_rows.pop_back();
    endRemoveRows();
}

QString LogModel::requestText(int row) const
{
    const LogEntry &e = entry(row);
    if (e.kind == LogEntry::Kind::Exchange)
        return e.url;
    QString text = QStringLiteral("Тест ") + e.host;
    if (!e.address.isEmpty() && e.address != e.host)
        text += QStringLiteral(" (%1)").arg(e.address);
    return text;
}

void LogModel::setCurrentBoard(const QString &baseUrl)
{
    if (baseUrl == m_board)
        return;
    m_board = baseUrl;
    // The board changes only what is spoken for the request, so one role of one column is
    // reported.
    if (!m_rows.empty())
        emit dataChanged(index(0, Request), index(rowCount() - 1, Request), {Qt::AccessibleTextRole});
}

QString LogModel::spokenRequest(int row) const
{
    const LogEntry &e = entry(row);
    if (e.kind != LogEntry::Kind::Exchange || m_board.isEmpty() || !e.url.startsWith(m_board))
        return requestText(row);
    QString path = e.url.mid(m_board.size());
    // "http://host:80" is no prefix of "http://host:8080/x".
    if (path.isEmpty())
        return QStringLiteral("/");
    // For the board and URL above, what is left is "80/x", which starts with none of these, so the
    // URL is read whole.
    if (path[0] == u'/' || path[0] == u'?' || path[0] == u'#')
        return path;
    return e.url;
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int LogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

namespace {

QString cut(const QString &text)
{
    if (text.size() <= LogModel::kCellChars)
        return text;
    // One place is kept for the ellipsis: 600 characters become 499 and "…". If the 499th is the
    // first half of a surrogate pair, it goes too, as half a pair is no character.
    qsizetype n = LogModel::kCellChars - 1;
    if (text[n - 1].isHighSurrogate())
        --n;
    return text.first(n) + u'…';
}

} // namespace

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const LogEntry &e = entry(index.row());
    const bool exchange = e.kind == LogEntry::Kind::Exchange;
    if (role == Qt::AccessibleTextRole) {
        switch (index.column()) {
        case Request: return cut(spokenRequest(index.row()));
        case Bytes: return exchange ? QStringLiteral("%1 байт").arg(russian().toString(e.bytes)) : QString();
        default: return {}; // as shown
        }
    }
    if (role == Qt::TextAlignmentRole && (index.column() == Bytes || index.column() == Duration))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Time: return russian().toString(e.time, QStringLiteral("d MMMM yyyy, HH:mm:ss.zzz"));
        case Request: {
            const QString text = requestText(index.row());
            if (text.size() <= kCellChars)
                return text;
            return cut(text)
                + QStringLiteral("\n(всего %1 знаков; весь URL копирует «Копировать URL»)")
                      .arg(russian().toString(text.size()));
        }
        case Outcome: return e.outcome;
        default: return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time: return e.time.toString(QStringLiteral("HH:mm:ss"));
    case Request: return cut(requestText(index.row()));
    case Outcome: return e.outcome;
    case Bytes: return exchange ? russian().toString(e.bytes) : QString();
    case Duration: return durationText(e.duration);
    default: return {};
    }
}

QVariant LogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Time: return QStringLiteral("Время");
    case Request: return QStringLiteral("Запрос");
    case Outcome: return QStringLiteral("Итог");
    case Bytes: return QStringLiteral("Байт");
    case Duration: return QStringLiteral("Длилось");
    default: return {};
    }
}
