#include "app/MainWindow.h"

#include "accessibility/Announcer.h"
#include "app/Icon.h"
#include "app/Look.h"
#include "app/ReadingOrder.h"
#include "arest/Arest.h"
#include "arest/PathTemplate.h"
#include "arest/ReplyText.h"
#include "link/BoardClient.h"
#include "pages/board/BoardPage.h"
#include "pages/commands/CommandsPage.h"
#include "pages/log/LogPage.h"
#include "pages/remote/RemotePage.h"
#include "widgets/Controls.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>

#include <iterator>
#include <new>
#include <optional>
#include <tuple>

namespace {

// The address a board takes on its own access point.
const QString kHostPreset = QStringLiteral("192.168.4.1");
const QString kPortPreset = QStringLiteral("8080");
// Frame and title bar included.
constexpr QSize kOuterSize(497, 616);

// Calls `start`, then waits for `sender` to emit `signal`, in an event loop
// of its own that paints and answers the window system but leaves the user's
// input queued: it is handled once the wait is over, in the order it was
// given, as if the window had been busy. Returns the signal's arguments, or
// nothing when the program ended first.
template<class Sender, class... Args>
std::optional<std::tuple<std::decay_t<Args>...>> waitFor(Sender *sender, void (Sender::*signal)(Args...),
                                                          const std::function<void()> &start)
{
    std::optional<std::tuple<std::decay_t<Args>...>> arguments;
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&](const std::decay_t<Args> &...values) {
        arguments.emplace(values...);
        loop.quit();
    });
    start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return arguments;
}

} // namespace

MainWindow::MainWindow(const Settings &settings, QWidget *parent)
    : QMainWindow(parent)
    , m_settings(settings)
    , m_client(new BoardClient(settings.http, this))
    , m_probe(new LinkProbe(settings.probe, this))
    , m_announcer(new Announcer(this))
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Korvane"));
    setWindowIcon(korvaneIcon());
    setFont(Look::font());
    // A guess at a classic frame until the real one is known.
    resize(kOuterSize - QSize(8, 31));
    move(0, 0);

    auto *central = new QWidget(this);
    setCentralWidget(central);
    // Made in this order, which is also their stacking order: the pages lie
    // over the tab strip's own, empty, display area.
    m_replyBox = addEditBox(central, {10, 60, 460, 20}, {});
    m_testButton = addButton(central, {185, 10, 55, 20}, QStringLiteral("Тест"));
    m_urlBox = addEditBox(central, {10, 35, 460, 20}, {});
    m_hostBox = addEditBox(central, {10, 10, 105, 20}, kHostPreset);
    m_portBox = addEditBox(central, {125, 10, 50, 20}, kPortPreset);
    m_tabs = new QTabWidget(central);
    m_tabs->addTab(new QWidget, QStringLiteral("Команды"));
    m_tabs->addTab(new QWidget, QStringLiteral("Пульт"));
    m_tabs->addTab(new QWidget, QStringLiteral("Плата"));
    m_tabs->addTab(new QWidget, QStringLiteral("Журнал"));
    m_tabs->setGeometry(5, 90, 470, 485);
    m_commandsPage = new CommandsPage(central);
    m_remotePage = new RemotePage(central);
    m_remotePage->hide();
    m_boardPage = new BoardPage(central);
    m_boardPage->hide();
    m_logPage = new LogPage(central);
    m_logPage->hide();

    m_replyBox->setObjectName(QStringLiteral("replyBox"));
    m_testButton->setObjectName(QStringLiteral("testButton"));
    m_urlBox->setObjectName(QStringLiteral("urlBox"));
    m_hostBox->setObjectName(QStringLiteral("hostBox"));
    m_portBox->setObjectName(QStringLiteral("portBox"));
    m_tabs->setObjectName(QStringLiteral("tabs"));

    // What a screen reader says for each control: words only, a shown caption in front.
    m_hostBox->setAccessibleName(QStringLiteral("Адрес платы"));
    m_portBox->setAccessibleName(QStringLiteral("Порт"));
    m_testButton->setAccessibleName(QStringLiteral("Тест связи с платой"));
    m_urlBox->setAccessibleName(QStringLiteral("Адрес запроса"));
    m_replyBox->setAccessibleName(QStringLiteral("Ответ платы"));
    m_tabs->setAccessibleName(QStringLiteral("Страницы"));

    ReadingOrder::setTabOrder(central);

    // Connected only now, so that the preset texts put in place above send nothing.
    connect(m_urlBox, &QLineEdit::textChanged, this, [this](const QString &url) { fetch(url); });
    connect(m_testButton, &QPushButton::clicked, this, &MainWindow::testLink);
    connect(m_commandsPage, &CommandsPage::pathRequested, this, &MainWindow::sendPath);
    connect(m_remotePage, &RemotePage::pathRequested, this, &MainWindow::sendPath);
    connect(m_boardPage, &BoardPage::pathRequested, this, &MainWindow::sendPath);
    connect(m_logPage, &LogPage::resendRequested, this, &MainWindow::resend);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *const pages[] = {m_commandsPage, m_remotePage, m_boardPage, m_logPage};
        for (int i = 0; i < int(std::size(pages)); ++i)
            pages[i]->setVisible(i == index);
    });
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from any control, as in a
    // tab dialog; the tab strip alone would take them only with the focus.
    connect(new QShortcut(QKeySequence::NextChild, this), &QShortcut::activated, this, [this] {
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + 1) % m_tabs->count());
    });
    connect(new QShortcut(QKeySequence::PreviousChild, this), &QShortcut::activated, this, [this] {
        m_tabs->setCurrentIndex((m_tabs->currentIndex() + m_tabs->count() - 1) % m_tabs->count());
    });
}

MainWindow::~MainWindow() = default;

QString MainWindow::baseUrl() const
{
    return PathTemplate::fill(QStringLiteral("http://%1:%2"), {m_hostBox->text(), m_portBox->text()});
}

void MainWindow::sendPath(const QString &path)
{
    sendUrl(baseUrl() + path, path);
}

// "Повторить" in the log: the URL goes out again through the URL box.
void MainWindow::resend(const QString &url)
{
    sendUrl(url, {});
}

void MainWindow::sendUrl(const QString &url, const QString &pagePath)
{
    {
        // Written even when it is the text the box holds, and that counts as
        // a change: the GET goes out below either way.
        const QSignalBlocker quiet(m_urlBox);
        m_urlBox->setText(url);
    }
    // What the box holds: cut at its limit, as a typed URL is.
    fetch(m_urlBox->text(), pagePath);
}

void MainWindow::testLink()
{
    inTurn([this] {
        const QString host = m_hostBox->text();
        const auto answer = waitFor(m_probe, &LinkProbe::finished, [&] { m_probe->probe(host); });
        if (answer)
            logProbe(std::get<0>(*answer));
        if (answer && std::get<0>(*answer).answered())
            sendPath(QString::fromLatin1(Arest::kRoot));
        else if (answer)
            announceNoReply();
    });
}

void MainWindow::fetch(const QString &url, const QString &pagePath)
{
    inTurn([this, url, pagePath] {
        const auto done = waitFor(m_client, &BoardClient::finished, [&] { m_client->get(url); });
        if (!done) {
            m_client->cancel(); // the program is ending
            return;
        }
        const Http::Result &result = std::get<1>(*done);
        logExchange(url, result);
        // Any status is a reply; a request that got none leaves the box as it was.
        if (result.opened)
            showReply(result.body);
        else
            announceNoReply();
        if (!pagePath.isNull())
            answerPages(pagePath, result);
    });
}

void MainWindow::logExchange(const QString &url, const Http::Result &result)
{
    LogEntry entry;
    entry.time = QDateTime::currentDateTime().addMSecs(-result.elapsed.count() / 1000);
    entry.kind = LogEntry::Kind::Exchange;
    entry.url = url;
    entry.sent = result.opened || (result.failure != Http::Failure::BadUrl && result.failure != Http::Failure::Cancelled);
    entry.answered = result.opened;
    entry.status = int(result.status);
    entry.outcome = Http::outcomeText(result, m_settings.http);
    entry.bytes = result.body.size();
    entry.duration = result.elapsed;
    entry.reply = result.body; // shared, not copied
    entry.cut = result.cutAtLimit;
    m_logPage->setCurrentBoard(baseUrl());
    m_logPage->add(entry);
}

void MainWindow::logProbe(const LinkProbe::Result &result)
{
    LogEntry entry;
    entry.time = QDateTime::currentDateTime().addMSecs(-result.elapsed.count() / 1000);
    entry.kind = LogEntry::Kind::Probe;
    entry.host = result.host;
    entry.address = result.address;
    entry.answered = result.answered();
    entry.outcome = LinkProbe::outcomeText(result, m_settings.probe);
    entry.duration = result.elapsed;
    m_logPage->setCurrentBoard(baseUrl());
    m_logPage->add(entry);
}

// Each page takes only the replies to what it asked for itself.
void MainWindow::answerPages(const QString &path, const Http::Result &result)
{
    if (result.opened)
        m_boardPage->takeReply(path, result.body);
    else
        m_boardPage->takeNoReply(path);
}

void MainWindow::showReply(const QByteArray &body)
{
    bool cut = false;
    QString text;
    try {
        text = ReplyText::head(body, m_replyBox->maxLength(), &cut);
    } catch (const std::bad_alloc &) {
        return; // as if the board had not answered
    }
    m_replyBox->setText(text);
    // A reply longer than the box holds shows its head; the tool tip tells its size.
    const QString size = QLocale(QLocale::Russian).toString(qint64(body.size()));
    m_replyBox->setToolTip(cut ? QStringLiteral("Размер ответа в байтах: %1").arg(size) : QString());

    // A screen reader hears what came, though the focus is elsewhere: a short
    // reply whole, the head of a longer one, the size of one the box cuts.
    constexpr qsizetype kSpoken = 100;
    if (cut)
        m_announcer->announce(QStringLiteral("Ответ %1 байт").arg(size));
    else if (text.isEmpty())
        m_announcer->announce(QStringLiteral("Пустой ответ"));
    else
        m_announcer->announce(text.left(kSpoken));
}

// Heard only: the boxes stay as they were, as for everyone else.
void MainWindow::announceNoReply()
{
    m_announcer->announce(QStringLiteral("нет ответа"));
}

// One request at a time. Input is held back while one runs, but an action of
// an assistive client is not input: what it asks for waits its turn here.
void MainWindow::inTurn(std::function<void()> action)
{
    m_pending.enqueue(std::move(action));
    if (m_busy)
        return;
    const QScopedValueRollback busy(m_busy, true);
    while (!m_pending.isEmpty())
        m_pending.dequeue()();
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Once: a restore from minimized shows the window again, and must not
    // undo where the user has put it since.
    if (!m_fitted)
        fitOuterSize();
}

void MainWindow::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The frame's extent is known only once the window manager has framed us.
    if (!m_fitted)
        fitOuterSize();
}

void MainWindow::fitOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.isNull() && QGuiApplication::platformName() == u"xcb")
        return;
    m_fitted = true;
    resize(kOuterSize - frame);
    move(0, 0);
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys reach the window only when no control on the way took them.
    if (const int step = ReadingOrder::focusStep(event)) {
        focusNextPrevChild(step > 0);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // What runs ends now, and nothing waiting starts.
    m_pending.clear();
    m_client->cancel();
    m_probe->cancel();
    QMainWindow::closeEvent(event);
}
