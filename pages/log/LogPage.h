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

    const LogModel *model() const { return m_model; }

public slots:
    void add(const LogEntry &entry);

signals:
    // "Повторить" on a row: its URL, to be sent again.
    void resendRequested(const QString &url);

private:
    int currentRow() const;
    void showCurrent();
    void copy(const QString &text);

    LogModel *m_model;
    QTreeView *m_list;
    QPlainTextEdit *m_replyText;
    QLabel *m_jsonState;
    QTreeWidget *m_json;
    QAction *m_copyUrl;
    QAction *m_copyReply;
    QAction *m_copyCurl;
    QAction *m_resend;
};
