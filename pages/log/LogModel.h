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
    enum Column { Time, Request, Outcome, Bytes, Duration, ColumnCount };

    static constexpr int kMaxRows = 1000;
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;
    // What the rows' own texts (URLs above all: the URL box holds 32,767
    // characters) may take in all before the oldest rows go early.
    static constexpr qint64 kMaxTextBytes = 16 * 1024 * 1024;

    explicit LogModel(QObject *parent = nullptr);

    // Returns the entry's number: the count of entries added before it.
    qint64 add(LogEntry entry);
    // The row of entry `number`, or -1 once it is gone.
    int rowOf(qint64 number) const;
    const LogEntry &entry(int row) const { return m_rows[size_t(row)].entry; }
    // False once the row's reply was let go for newer ones.
    bool replyKept(int row) const { return m_rows[size_t(row)].replyKept; }
    qint64 keptReplyBytes() const { return m_replyBytes; }

    // What a screen reader says for a row: what was asked, how it ended, then the rest.
    QString spoken(int row) const;
    QString requestText(int row) const;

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
    qint64 m_added = 0;
};
