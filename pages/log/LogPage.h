#pragma once

#include "pages/log/LogEntry.h"

#include <QGroupBox>

class LogModel;
class QAction;
class QLabel;
class QPlainTextEdit;
class QTreeView;
class QTreeWidget;

// The "Журнал" page: every exchange and every "Тест", newest first. The
// selected row's reply is shown as received and, where it is JSON, as a
// tree; its context menu copies the URL, the reply or a curl command line,
// and sends the URL again.
class LogPage : public QGroupBox
{
    Q_OBJECT
public:
    // Of a reply, the text box shows this many bytes at most; the copy takes all.
    static constexpr qsizetype kShownBytes = 256 * 1024;

    explicit LogPage(QWidget *parent = nullptr);

    // The rows are kept from the start; the views over them are made the
    // first time the page is shown, as they cost start-up time.
    void setVisible(bool visible) override;

    const LogModel *model() const { return m_model; }

public slots:
    // Returns the entry's number, for showEntry().
    qint64 add(const LogEntry &entry);
    // Selects the row of entry `number`, if it is still kept.
    void showEntry(qint64 number);

signals:
    // "Повторить" on a row: its URL, to be sent again.
    void resendRequested(const QString &url);

private:
    void build();
    int currentRow() const;
    void showCurrent();
    void copy(const QString &text);

    LogModel *m_model;
    // Made by build(), in reading order (they come last in the window's focus chain).
    QTreeView *m_list = nullptr;
    QPlainTextEdit *m_replyText = nullptr;
    QLabel *m_jsonState = nullptr;
    QTreeWidget *m_json = nullptr;
    QAction *m_copyUrl = nullptr;
    QAction *m_copyReply = nullptr;
    QAction *m_copyCurl = nullptr;
    QAction *m_resend = nullptr;
};
