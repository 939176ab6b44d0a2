#include "app/MainWindow.h"

#include "accessibility/Announcer.h"
#include "app/Icon.h"
#include "app/Look.h"
#include "app/ReadingOrder.h"
#include "app/RequestLog.h"
#include "arest/Arest.h"
#include "arest/PathTemplate.h"
#include "arest/ReplyText.h"
#include "link/Serial.h"
#include "pages/board/BoardPage.h"
#include "pages/commands/CommandsPage.h"
#include "pages/graph/GraphPage.h"
#include "pages/log/LogPage.h"
#include "pages/network/NetworkPage.h"
#include "pages/remote/RemotePage.h"
#include "widgets/Controls.h"
#include "widgets/StatusLine.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTime>
#include <QTimer>
#include <QValidator>

#include <iterator>
#include <new>
#include <utility>

namespace {

// The address a board takes on its own access point.
const QString kHostPreset = QStringLiteral("192.168.4.1");
const QString kPortPreset = QStringLiteral("8080");
// Frame and title bar included.
constexpr QSize kOuterSize(497, 616);
// A request that has waited this long is said on the status line; a
// quicker one shows nothing, so that a fast board makes nothing flicker.
constexpr int kWaitShownAfterMs = 250;

// The reply's own words, where it is an aREST record that has them.
QString messageOf(const QByteArray &body)
{
    // Only a record's size is worth parsing for it.
    if (body.size() > 4096 || !body.trimmed().startsWith('{'))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonValue message = document.object().value(u"message");
    return message.isString() ? message.toString() : QString();
}

} // namespace

MainWindow::MainWindow(const Settings &settings, QWidget *parent)
    : QMainWindow(parent)
    , m_queue(new RequestQueue(settings, this))
    , m_announcer(new Announcer(this))
    , m_waitTimer(new QTimer(this))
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
    // Empty until there is something to say, so that the idle window looks as it always has.
    m_status = new StatusLine(central);
    m_status->setGeometry(245, 10, 225, 20);
    m_tabs = new QTabWidget(central);
    m_tabs->addTab(new QWidget, QStringLiteral("Команды"));
    m_tabs->addTab(new QWidget, QStringLiteral("Пульт"));
    m_tabs->addTab(new QWidget, QStringLiteral("Плата"));
    m_tabs->addTab(new QWidget, QStringLiteral("Журнал"));
    m_tabs->addTab(new QWidget, QStringLiteral("График"));
    m_tabs->addTab(new QWidget, QStringLiteral("Сеть"));
    m_tabs->setGeometry(5, 90, 470, 485);
    m_commandsPage = new CommandsPage(central);
    m_remotePage = new RemotePage(central);
    m_remotePage->hide();
    const PathSender takenByPage = [this](const QString &path) {
        BoardRequest *request = sendPath(path);
        m_takenByPage.insert(request);
        return request;
    };
    m_boardPage = new BoardPage(takenByPage, central);
    m_boardPage->hide();
    m_logPage = new LogPage(central);
    m_logPage->hide();
    m_graphPage = new GraphPage(
        [this, takenByPage](const QString &path) {
            BoardRequest *request = takenByPage(path);
            m_watched.insert(request);
            return request;
        },
        central);
    m_graphPage->hide();
    // Its reads of a record show on "Плата" too, as that page's own "Обновить" would.
    m_networkPage = new NetworkPage(
        [this](const QString &path) {
            BoardRequest *request = sendPath(path);
            connect(request, &BoardRequest::finished, this, [this, request] {
                if (request->answered())
                    m_boardPage->takeRecord(request->board(), request->body());
            });
            return request;
        },
        [this] {
            return NetworkPage::Endpoint {m_hostBox->text(), m_portBox->text()};
        },
        central);
    m_networkPage->hide();

    m_replyBox->setObjectName(QStringLiteral("replyBox"));
    m_testButton->setObjectName(QStringLiteral("testButton"));
    m_urlBox->setObjectName(QStringLiteral("urlBox"));
    m_hostBox->setObjectName(QStringLiteral("hostBox"));
    m_portBox->setObjectName(QStringLiteral("portBox"));
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_tabs->setObjectName(QStringLiteral("tabs"));

    // What a screen reader says for each control: words only, a shown caption in front.
    m_hostBox->setAccessibleName(QStringLiteral("Адрес платы"));
    m_portBox->setAccessibleName(QStringLiteral("Порт"));
    m_testButton->setAccessibleName(QStringLiteral("Тест связи с платой"));
    m_urlBox->setAccessibleName(QStringLiteral("Адрес запроса"));
    m_replyBox->setAccessibleName(QStringLiteral("Ответ платы"));
    m_status->setAccessibleName(QStringLiteral("Состояние"));
    m_tabs->setAccessibleName(QStringLiteral("Страницы"));

    ReadingOrder::setTabOrder(central);

    // Connected only now, so that the preset texts put in place above send nothing.
    connect(m_urlBox, &QLineEdit::textChanged, this, [this](const QString &url) { m_typed.insert(sendText(url)); });
    // A serial port the boxes no longer name is let go, for other programs.
    connect(m_hostBox, &QLineEdit::textChanged, this, &MainWindow::keepChosenPort);
    connect(m_portBox, &QLineEdit::textChanged, this, &MainWindow::keepChosenPort);
    connect(m_testButton, &QPushButton::clicked, this, &MainWindow::testLink);
    connect(m_commandsPage, &CommandsPage::pathRequested, this, &MainWindow::sendPath);
    connect(m_remotePage, &RemotePage::pathRequested, this, &MainWindow::sendPath);
    connect(m_logPage, &LogPage::resendRequested, this, &MainWindow::resend);
    // As if typed: the host and port boxes send nothing of themselves.
    connect(m_networkPage, &NetworkPage::chosen, this, [this](const QString &host, const QString &port) {
        m_hostBox->setText(host);
        m_portBox->setText(port);
    });
    connect(m_networkPage, &NetworkPage::exchanged, m_logPage, &LogPage::add);
    // The log reads the rows sent to the board the boxes name by their path alone.
    for (QLineEdit *box : {m_hostBox, m_portBox})
        connect(box, &QLineEdit::textChanged, m_logPage, [this] { m_logPage->setCurrentBoard(boardPrefix()); });
    m_logPage->setCurrentBoard(boardPrefix());

    connect(m_queue, &RequestQueue::started, this, &MainWindow::requestStarted);
    connect(m_queue, &RequestQueue::finished, this, &MainWindow::requestFinished);
    // The lamps and the graph's choices follow every reply, whoever asked for it.
    connect(m_queue, &RequestQueue::finished, this, [this](BoardRequest *request) {
        if (request->kind() == BoardRequest::Kind::Probe || !request->answered())
            return;
        // A serial port's line is the board's reply, as a 200 is.
        const int status = request->kind() == BoardRequest::Kind::Serial ? 200 : int(request->httpResult().status);
        m_commandsPage->takeExchange(request->path().isNull() ? request->url() : request->path(), status,
                                     request->body());
        m_graphPage->takeExchange(request->path(), status, request->body());
    });
    // Watching one board ends when the boxes name another.
    connect(m_hostBox, &QLineEdit::textChanged, m_graphPage, &GraphPage::stopWatching);
    connect(m_portBox, &QLineEdit::textChanged, m_graphPage, &GraphPage::stopWatching);
    // Once the wait is said, the count behind it is kept up to date.
    connect(m_queue, &RequestQueue::waitingChanged, this, [this] {
        if (m_waitShown)
            showWaiting();
    });
    m_waitTimer->setSingleShot(true);
    m_waitTimer->setInterval(kWaitShownAfterMs);
    connect(m_waitTimer, &QTimer::timeout, this, [this] {
        m_waitShown = true;
        showWaiting();
    });
    connect(m_status, &StatusLine::clicked, this, [this] {
        m_tabs->setCurrentIndex(3); // "Журнал"
        m_logPage->showEntry(m_failureLogNumber);
    });
    // Escape reaches the window wherever no popup or control takes it first.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, this, &MainWindow::stopRequests);
    m_replyBox->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_replyBox, &QWidget::customContextMenuRequested, this, &MainWindow::replyBoxMenu);
    connect(m_tabs, &QTabWidget::currentChanged, this, &MainWindow::showPage);
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from any control, as in a
    // tab dialog; the tab strip alone would take them only with the focus.
    connect(new QShortcut(QKeySequence::NextChild, this), &QShortcut::activated, this, [this] { turnPage(+1); });
    connect(new QShortcut(QKeySequence::PreviousChild, this), &QShortcut::activated, this, [this] { turnPage(-1); });
}

QList<QWidget *> MainWindow::pages() const
{
    // In the tab strip's order.
    return {m_commandsPage, m_remotePage, m_boardPage, m_logPage, m_graphPage, m_networkPage};
}

void MainWindow::showPage(int index)
{
    const QList<QWidget *> all = pages();
    QWidget *focus = focusWidget();
    for (QWidget *page : all) {
        if (focus && page->isAncestorOf(focus))
            m_pageFocus[page] = focus;
    }
    for (int i = 0; i < all.size(); ++i)
        all[i]->setVisible(i == index);
}

// The page turned to by keyboard takes the focus: where it was when the page
// was last left, else its first control; hiding the old page would
// otherwise throw it to the host box.
void MainWindow::turnPage(int step)
{
    const int count = m_tabs->count();
    m_tabs->setCurrentIndex((m_tabs->currentIndex() + step + count) % count);
    QWidget *page = pages().value(m_tabs->currentIndex());
    if (!page)
        return;
    QWidget *target = m_pageFocus.value(page);
    if (!target || !target->isVisibleTo(page) || !target->isEnabled()) {
        target = nullptr;
        for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
            if (page->isAncestorOf(w) && w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
                target = w;
                break;
            }
        }
    }
    if (target)
        target->setFocus(Qt::TabFocusReason);
}

MainWindow::~MainWindow() = default;

QString MainWindow::baseUrl() const
{
    return PathTemplate::fill(QStringLiteral("http://%1:%2"), {m_hostBox->text(), m_portBox->text()});
}

BoardRequest *MainWindow::sendPath(const QString &path)
{
    if (const std::optional<QString> port = Serial::portNamed(m_hostBox->text()))
        return sendSerial(*port, path);
    // What the URL box will hold: cut at its limit, as a typed URL is.
    return m_queue->get(asUrlBoxHolds(baseUrl() + path), path);
}

// The URL box's own text, or a log row's again: a command to a serial port
// as the box shows one ("serial:PORT PATH"), else a GET.
BoardRequest *MainWindow::sendText(const QString &url)
{
    if (const std::optional<Serial::Target> target = Serial::parseTarget(url))
        return sendSerial(target->port, target->path);
    return m_queue->get(url);
}

// At the port box's rate, or the default one when it holds none.
BoardRequest *MainWindow::sendSerial(const QString &port, const QString &path)
{
    const Serial::Baud baud = Serial::baudRate(m_portBox->text());
    BoardRequest *request = m_queue->serial(port, baud.rate, path);
    if (baud.guessed)
        m_guessedBaud.insert(request, m_portBox->text());
    return request;
}

// What the rows sent to the board the boxes name begin with.
QString MainWindow::boardPrefix() const
{
    const std::optional<QString> port = Serial::portNamed(m_hostBox->text());
    return port ? Serial::targetPrefix(*port) : baseUrl();
}

void MainWindow::keepChosenPort()
{
    const std::optional<QString> port = Serial::portNamed(m_hostBox->text());
    m_queue->keepSerial(port.value_or(QString()), Serial::baudRate(m_portBox->text()).rate);
}

QString MainWindow::asUrlBoxHolds(QString url) const
{
    url.truncate(m_urlBox->maxLength());
    int cursor = 0;
    m_urlBox->validator()->validate(url, cursor);
    return url;
}

// "Повторить" in the log: the URL goes out again through the URL box.
void MainWindow::resend(const QString &url)
{
    sendText(asUrlBoxHolds(url));
}

void MainWindow::testLink()
{
    // A serial line has no ping: CR alone asks for the record.
    if (const std::optional<QString> port = Serial::portNamed(m_hostBox->text())) {
        BoardRequest *request = sendSerial(*port, QString());
        connect(request, &BoardRequest::finished, this, [this, request] {
            if (request->answered())
                m_boardPage->takeRecord(request->board(), request->body());
        });
        return;
    }
    const QString root = asUrlBoxHolds(baseUrl() + QString::fromLatin1(Arest::kRoot));
    BoardRequest *probe = m_queue->probe(m_hostBox->text());
    connect(probe, &BoardRequest::finished, this, [this, probe, root] {
        if (!probe->answered())
            return;
        // Next, before anything queued meanwhile: it is the same action.
        BoardRequest *get = m_queue->getNext(root, QString::fromLatin1(Arest::kRoot));
        connect(get, &BoardRequest::finished, this, [this, get] {
            if (get->answered())
                m_boardPage->takeRecord(get->board(), get->body());
        });
    });
}

void MainWindow::stopRequests()
{
    // Between two rounds nothing of the watch is queued: it is told itself.
    m_graphPage->stopWatching();
    m_queue->stop();
}

void MainWindow::requestStarted(BoardRequest *request)
{
    m_waitShown = false;
    m_waitTimer->start();
    if (request->kind() == BoardRequest::Kind::Probe || m_typed.contains(request))
        return;
    // Written even when it is the text the box holds, and that counts as no
    // change: the GET is this one, already under way.
    const QSignalBlocker quiet(m_urlBox);
    m_urlBox->setText(request->url());
}

void MainWindow::requestFinished(BoardRequest *request)
{
    const bool typed = m_typed.remove(request);
    const bool taken = m_takenByPage.remove(request);
    const bool watched = m_watched.remove(request);
    m_waitShown = false;
    if (m_queue->isIdle())
        m_waitTimer->stop();

    if (request->kind() == BoardRequest::Kind::Probe) {
        const qint64 row = m_logPage->add(logEntryFor(*request, m_queue->settings()));
        // An answered echo goes on to its GET, which the line waits for.
        if (!request->answered()) {
            const QString why = LinkProbe::outcomeText(request->probeResult(), m_queue->settings().probe);
            showFailure(why, row);
            m_announcer->announce(QStringLiteral("нет ответа: ") + why);
        }
        return;
    }
    if (request->kind() == BoardRequest::Kind::Serial)
        return serialFinished(request, typed, taken, watched);
    const qint64 row = m_logPage->add(logEntryFor(*request, m_queue->settings()));
    const Http::Result &result = request->httpResult();
    if (result.opened) {
        m_boardPage->noteReplyFrom(request->board());
        m_status->clear();
        m_failureLogNumber = -1;
        if (watched)
            m_watchFailing = false;
        // Any status is a reply.
        showReply(result.body);
        if (!taken)
            announceReply(m_replyBox->text(), result.body);
        return;
    }
    // The reply box keeps what it held; the status line says why.
    const QString why = Http::outcomeText(result, m_queue->settings().http);
    // Heard once for a run of keystrokes in the URL box, not for each.
    const bool moreTyped = typed && !m_queue->isIdle();
    // And once for a run of failed rounds of "График", not every interval.
    const bool failingStill = watched && std::exchange(m_watchFailing, true);
    showFailure(why, row);
    if (!moreTyped && !failingStill)
        m_announcer->announce(QStringLiteral("нет ответа: ") + why);
}

void MainWindow::serialFinished(BoardRequest *request, bool typed, bool taken, bool watched)
{
    const qint64 row = m_logPage->add(logEntryFor(*request, m_queue->settings()));
    const Serial::Result &result = request->serialResult();
    const QString guessedFrom = m_guessedBaud.take(request);
    const QString note = guessedFrom.isNull() ? QString() : Serial::guessedBaudText(guessedFrom);
    // A line, or the part of one that came.
    if (result.replied || !result.reply.isEmpty())
        showReply(result.reply);
    if (result.replied) {
        m_boardPage->noteReplyFrom(request->board());
        m_failureLogNumber = -1;
        if (watched)
            m_watchFailing = false;
        if (note.isEmpty())
            m_status->clear();
        else
            m_status->say(note);
        if (!taken)
            announceReply(m_replyBox->text(), result.reply);
        return;
    }
    const QString why = Serial::outcomeText(result, m_queue->settings().serial);
    showFailure(why, row, note);
    // Heard once for a run of keystrokes in the URL box, or of failed rounds of "График".
    const bool moreTyped = typed && !m_queue->isIdle();
    const bool failingStill = watched && std::exchange(m_watchFailing, true);
    if (!moreTyped && !failingStill)
        m_announcer->announce(QStringLiteral("нет ответа: ") + why);
}

void MainWindow::showWaiting()
{
    const BoardRequest *running = m_queue->running();
    if (!running)
        return;
    const bool serialTest = running->kind() == BoardRequest::Kind::Serial && running->path().isEmpty();
    QString what = running->kind() == BoardRequest::Kind::Probe ? QStringLiteral("Тест ") + running->host()
        : serialTest                                            ? QStringLiteral("Тест ") + running->port()
        : running->path().isNull()                              ? running->url()
                                                                : running->path();
    QString text = QStringLiteral("ждёт ответа: ") + what;
    if (const int waiting = m_queue->waiting())
        text += QStringLiteral(", в очереди ещё %1").arg(waiting);
    m_status->say(text);
}

void MainWindow::showFailure(const QString &why, qint64 logNumber, const QString &note)
{
    m_failureLogNumber = logNumber;
    QString text = why + QStringLiteral(" в ") + QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
    if (!note.isEmpty())
        text += QStringLiteral("; ") + note;
    m_status->say(text);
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
}

// A screen reader hears what came, though the focus is elsewhere: a
// record's message, a short reply whole, the head of a longer one, the size
// of one the box cuts.
void MainWindow::announceReply(const QString &shown, const QByteArray &body)
{
    constexpr qsizetype kSpoken = 100;
    if (!m_replyBox->toolTip().isEmpty())
        m_announcer->announce(
            QStringLiteral("Ответ %1 байт").arg(QLocale(QLocale::Russian).toString(qint64(body.size()))));
    else if (shown.isEmpty())
        m_announcer->announce(QStringLiteral("Пустой ответ"));
    else if (const QString message = messageOf(body); !message.isEmpty())
        m_announcer->announce(message);
    else
        m_announcer->announce(shown.left(kSpoken));
}

void MainWindow::replyBoxMenu(const QPoint &at)
{
    QMenu *menu = m_replyBox->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction *stop = menu->addAction(QStringLiteral("Стоп"), this, &MainWindow::stopRequests);
    stop->setObjectName(QStringLiteral("stopRequests"));
    stop->setEnabled(!m_queue->isIdle());
    menu->popup(m_replyBox->mapToGlobal(at));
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
    // Keys reach the window only when no control on the way took them. A
    // list, a tree or a text view declines an arrow at its edge; it keeps
    // the focus all the same, as a reader expects of such a view.
    const int step = ReadingOrder::focusStep(event);
    if (step && ReadingOrder::keepsItsArrows(focusWidget())) {
        event->accept();
        return;
    }
    if (step) {
        focusNextPrevChild(step > 0);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // What runs ends now, and nothing waiting starts.
    m_graphPage->stopWatching();
    m_queue->stop();
    m_networkPage->stopScan();
    QMainWindow::closeEvent(event);
}
