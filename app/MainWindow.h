#pragma once

#include "link/RequestQueue.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QSet>

class Announcer;
class BoardPage;
class CommandsPage;
class GraphPage;
class LogPage;
class NetworkPage;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class RemotePage;
class StatusLine;

// The window: the connection bar (host, port, "Тест"), the URL box and the
// reply box, and the tab strip over the pages. Every path a page or the link
// test sends goes out as one GET of the base URL followed by the path; the
// URL box shows it and the reply box the board's answer. Every request
// waits its turn in one queue; the window itself never waits.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    using Settings = RequestQueue::Settings;

    explicit MainWindow(const Settings &settings = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // "http://" + host + ":" + port, as the two boxes read now.
    QString baseUrl() const;

    // The one queue every request of the window goes through.
    RequestQueue *requests() const { return m_queue; }

public slots:
    // Queues a GET of the base URL and `path`; the URL box shows it when it
    // goes out, the reply box its reply.
    BoardRequest *sendPath(const QString &path);
    // One echo to the host; only if it is answered in time, a GET of "/".
    void testLink();
    // Ends the running request and drops the queued ones (Escape).
    void stopRequests();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QString asUrlBoxHolds(QString url) const;
    BoardRequest *sendText(const QString &url);
    BoardRequest *sendSerial(const QString &port, const QString &path);
    void keepChosenPort();
    QString boardPrefix() const;
    void resend(const QString &url);
    void requestStarted(BoardRequest *request);
    void requestFinished(BoardRequest *request);
    void showWaiting();
    void serialFinished(BoardRequest *request, bool typed, bool taken, bool watched);
    void showFailure(const QString &why, qint64 logNumber, const QString &note = {});
    void showReply(const QByteArray &body);
    void announceReply(const QString &text, const QByteArray &body);
    void replyBoxMenu(const QPoint &at);
    QList<QWidget *> pages() const;
    void showPage(int index);
    void turnPage(int step);
    void fitOuterSize();

    QLineEdit *m_replyBox;
    QPushButton *m_testButton;
    QLineEdit *m_urlBox;
    QLineEdit *m_hostBox;
    QLineEdit *m_portBox;
    StatusLine *m_status;
    QTabWidget *m_tabs;
    CommandsPage *m_commandsPage;
    RemotePage *m_remotePage;
    BoardPage *m_boardPage;
    LogPage *m_logPage;
    GraphPage *m_graphPage;
    NetworkPage *m_networkPage;
    RequestQueue *m_queue;
    Announcer *m_announcer;
    QTimer *m_waitTimer;

    // The URL box's own GETs, which leave the box as the user typed it.
    QSet<const BoardRequest *> m_typed;
    // Requests whose reply a page takes, and says, itself.
    QSet<const BoardRequest *> m_takenByPage;
    // Serial commands whose rate the port box did not give: its text then.
    QHash<const BoardRequest *, QString> m_guessedBaud;
    // "График"'s rounds, and whether the last of them failed.
    QSet<const BoardRequest *> m_watched;
    bool m_watchFailing = false;
    QHash<const QWidget *, QPointer<QWidget>> m_pageFocus; // where the focus was on each page
    qint64 m_failureLogNumber = -1;
    bool m_waitShown
        = false; // the status line says what the running request waits for // the log row the status line tells of
    bool m_fitted = false;
};
