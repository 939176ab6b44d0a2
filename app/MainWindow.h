#pragma once

#include "link/HttpExchange.h"
#include "link/LinkProbe.h"

#include <QMainWindow>
#include <QQueue>

#include <functional>

class Announcer;
class BoardClient;
class BoardPage;
class CommandsPage;
class LogPage;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RemotePage;

// The window: the connection bar (host, port, "Тест"), the URL box and the
// reply box, and the tab strip over the pages. Every path a page or the link
// test sends goes out as one GET of the base URL followed by the path; the
// URL box shows it and the reply box the board's answer.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    struct Settings {
        Http::Options http;
        LinkProbe::Settings probe;
    };

    explicit MainWindow(const Settings &settings = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    // "http://" + host + ":" + port, as the two boxes read now.
    QString baseUrl() const;

public slots:
    // Writes the base URL and `path` into the URL box, which sends its GET.
    void sendPath(const QString &path);
    // One echo to the host; only if it is answered in time, a GET of "/".
    void testLink();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // `pagePath`: the path a page asked for, null for the URL box's own GET.
    void fetch(const QString &url, const QString &pagePath = {});
    void showReply(const QByteArray &body);
    void announceNoReply();
    void resend(const QString &url);
    void sendUrl(const QString &url, const QString &pagePath);
    void logExchange(const QString &url, const Http::Result &result);
    void logProbe(const LinkProbe::Result &result);
    void answerPages(const QString &path, const Http::Result &result);
    void inTurn(std::function<void()> action);
    void fitOuterSize();

    QLineEdit *m_replyBox;
    QPushButton *m_testButton;
    QLineEdit *m_urlBox;
    QLineEdit *m_hostBox;
    QLineEdit *m_portBox;
    QTabWidget *m_tabs;
    CommandsPage *m_commandsPage;
    RemotePage *m_remotePage;
    BoardPage *m_boardPage;
    LogPage *m_logPage;
    Settings m_settings;
    BoardClient *m_client;
    LinkProbe *m_probe;
    Announcer *m_announcer;

    QQueue<std::function<void()>> m_pending;
    bool m_busy = false;
    bool m_fitted = false;
};
