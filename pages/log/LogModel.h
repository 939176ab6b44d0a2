#pragma once

#include "pages/log/LogEntry.h"

#include <QAbstractTableModel>

#include <deque>

// The log's rows, newest first, within its limits: the last kMaxRows rows,
// and replies of kMaxReplyBytes in all. Past the second, the oldest replies
// are let go while their rows stay.
class LogModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // In the order a screen reader reads a row: what was asked, how it
    // ended, when. The view shows the time first all the same.
    enum Column { Request, Outcome, Time, Bytes, Duration, ColumnCount };

    static constexpr int kMaxRows = 1000;
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;
    // What the rows' own texts (URLs above all: the URL box holds 32,767
    // characters) may take in all before the oldest rows go early.
    static constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;
    // A cell shows at most this many characters of its text: laying out
    // more, to elide it, costs a paint far more than anyone reads.
    static constexpr qsizetype kCellChars = 500;

    explicit LogModel(QObject *parent = nullptr);

    // Returns the entry's number: the count of entries added before it.
    qint64 add(LogEntry entry);
    // The row of entry `number`, or -1 once it is gone.
    int rowOf(qint64 number) const;
    const LogEntry &entry(int row) const { return m_rows[size_t(row)].entry; }
    // False once the row's reply was let go for newer ones.
    bool replyKept(int row) const { return m_rows[size_t(row)].replyKept; }
    qint64 keptReplyBytes() const { return m_replyBytes; }

    // "http://host:port" of the board the window points at: its rows are
    // read by their path alone.
    void setCurrentBoard(const QString &baseUrl);
    QString requestText(int row) const;
    // What a screen reader reads for the request: the path, or the whole URL
    // where it went elsewhere.
    QString spokenRequest(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        LogEntry entry;
        bool replyKept = true;
    };
    static qint64 textBytes(const LogEntry &e);
    void dropOldestRow();

    std::deque<Row> m_rows; // newest first
    qint64 m_replyBytes = 0;
    qint64 m_textBytes = 0;
    QString m_board;
    qint64 m_added = 0;
};
