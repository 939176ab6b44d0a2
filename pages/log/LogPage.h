#pragma once

#include "pages/log/LogEntry.h"

#include <QGroupBox>

class LogModel;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTreeView;

// The "Журнал" page: every exchange and every "Тест", newest first. The
// selected row's reply is shown as received and, where it is JSON, as a
// tree; its context menu copies the URL, the reply or a curl command line,
// and sends the URL again.
class LogPage : public QGroupBox
{
    Q_OBJECT
public:
    // Of a reply, the text box shows this many characters at most (a line
    // without spaces costs its layout dearly); the copy takes all.
    static constexpr qsizetype kShownChars = 4000;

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
    // "http://host:port" as the window's boxes read now: rows sent there are
    // read by their path alone.
    void setCurrentBoard(const QString &baseUrl);

signals:
    // "Повторить" on a row: its URL, to be sent again.
    void resendRequested(const QString &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    int currentRow() const;
    void showCurrent();
    void copy(const QString &text);
    // At `at` in the list's viewport, or by the current row when null.
    void openMenu(const QPoint &at);
    void activateFirstEntry();
    void sayCurrentRow();

    LogModel *m_model;
    // Made by build(), in reading order (they come last in the window's focus chain).
    QTreeView *m_list = nullptr;
    QPlainTextEdit *m_replyText = nullptr;
    QLabel *m_jsonState = nullptr;
    QTreeView *m_json = nullptr;
    QMenu *m_menu = nullptr;
    QMetaObject::Connection m_menuFocus;
    QAction *m_copyUrl = nullptr;
    QAction *m_copyReply = nullptr;
    QAction *m_copyCurl = nullptr;
    QAction *m_resend = nullptr;
};
