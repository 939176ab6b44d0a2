/*
 * Gathers saved boards, the machine's serial ports and the boards a scan finds into one list,
 * m_rows, and passes a picked one on to the window. Handlers change m_rows and then call
 * showRows(), so a table row has the same index as its entry. Replies come later by signal and
 * find their row again by host and port, not by index. Saving and forgetting change the row first,
 * then write the file, and put the row back if the write fails.
 */
#include "pages/network/NetworkPage.h"

#include "accessibility/Announcer.h"
#include "arest/Arest.h"
#include "link/LocalAddresses.h"
#include "pages/network/ShownText.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

// A screen reader speaks a progress bar at each change: often enough to
// follow a scan, seldom enough not to talk over everything else.
constexpr int kProgressEveryMs = 2000;

// Takes a decimal port from 1 to 65535, spaces around it allowed: " 80 " gives 80, while "", "0"
// and "80a" give nothing. The range is checked on the wider uint, since 70000 cast straight to
// quint16 would become 4464.
std::optional<quint16> portOf(const QString &text)
{
    bool ok = false;
    const uint port = text.trimmed().toUInt(&ok, 10);
    if (!ok || port == 0 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

NetworkPage::NetworkPage(PathSender send, std::function<Endpoint()> current, QWidget *parent)
    : QGroupBox(QStringLiteral("Сеть"), parent)
    , m_send(std::move(send))
    , m_current(std::move(current))
    , m_listPorts(&Serial::availablePorts)
    , m_savedPath(SavedBoards::defaultPath())
    , m_scan(new BoardScan(this))
    , m_progressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("networkPage"));
    setGeometry(15, 125, 450, 445);
    m_progressTimer->setInterval(kProgressEveryMs);
    connect(m_progressTimer, &QTimer::timeout, this, &NetworkPage::showProgress);
    // Connected once, here, rather than at each scan: a second connect would deliver a found board
    // twice.
    connect(m_scan, &BoardScan::found, this, &NetworkPage::take);
    connect(m_scan, &BoardScan::finished, this, &NetworkPage::scanFinished);
}

void NetworkPage::setVisible(bool visible)
{
    // The widgets are made before the base class shows the page, because Qt leaves a child added
    // to an already visible parent hidden. Hiding a page never shown builds nothing.
    if (visible && !m_table)
        build();
    if (visible)
        listPorts();
    QGroupBox::setVisible(visible);
}

// The machine's serial ports, beside the boards: a board on one is chosen by
// its port's name and the rate such boards are set to.
void NetworkPage::listPorts()
{
    constexpr int kBaud = 115200;
    // Only port rows have a baud, so the boards stay while unplugged ports go.
    m_rows.removeIf([](const Row &row) { return row.baud != 0; });
    for (const Serial::PortEntry &port : m_listPorts()) {
        Row row;
        row.host = port.name;
        row.baud = kBaud;
        row.record.name = port.description.isEmpty() ? QStringLiteral("последовательный порт") : port.description;
        // Both ids are needed, each padded to four hex digits: vendor 0x1a2b with product 0x43
        // reads "USB 1a2b:0043".
        if (port.vendor && port.product)
            row.record.hardware = QStringLiteral("USB %1:%2")
                                      .arg(*port.vendor, 4, 16, QLatin1Char('0'))
                                      .arg(*port.product, 4, 16, QLatin1Char('0'));
        m_rows.append(row);
    }
    showRows();
}

void NetworkPage::stopScan()
{
    m_scan->stop();
}

void NetworkPage::build()
{
    m_table = new BoardTable(this);
    m_table->setGeometry(10, 25, 430, 250);

    m_choose = addButton(this, {10, 285, 100, 20}, QStringLiteral("Выбрать"));
    m_choose->setObjectName(QStringLiteral("chooseBoard"));
    m_choose->setAccessibleName(QStringLiteral("Выбрать"));
    m_remember = addButton(this, {120, 285, 100, 20}, QStringLiteral("Запомнить"));
    m_remember->setObjectName(QStringLiteral("rememberBoard"));
    m_remember->setAccessibleName(QStringLiteral("Запомнить"));
    m_forget = addButton(this, {230, 285, 100, 20}, QStringLiteral("Забыть"));
    m_forget->setObjectName(QStringLiteral("forgetBoard"));
    m_forget->setAccessibleName(QStringLiteral("Забыть"));

    m_find = addButton(this, {10, 320, 100, 20}, QStringLiteral("Найти платы"));
    m_find->setObjectName(QStringLiteral("findBoards"));
    m_find->setAccessibleName(QStringLiteral("Найти платы"));
    m_stop = addButton(this, {120, 320, 100, 20}, QStringLiteral("Остановить"));
    m_stop->setObjectName(QStringLiteral("stopScan"));
    m_stop->setAccessibleName(QStringLiteral("Остановить"));
    m_stop->setEnabled(false);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("scanProgress"));
    m_progress->setAccessibleName(QStringLiteral("Поиск плат"));
    m_progress->setGeometry(230, 320, 210, 20);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setFormat({});

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("networkNote"));
    m_note->setGeometry(10, 350, 430, 40);
    m_note->setWordWrap(true);
    // The messages can carry a host typed or read from a file; plain text keeps Qt from taking it
    // for markup.
    m_note->setTextFormat(Qt::PlainText);

    connect(m_table, &QTableWidget::activated, this, [this](const QModelIndex &index) { choose(index.row()); });
    connect(m_choose, &QPushButton::clicked, this, [this] { choose(m_table->currentRow()); });
    connect(m_remember, &QPushButton::clicked, this, &NetworkPage::remember);
    connect(m_forget, &QPushButton::clicked, this, &NetworkPage::forget);
    connect(m_find, &QPushButton::clicked, this, &NetworkPage::startScan);
    connect(m_stop, &QPushButton::clicked, this, &NetworkPage::stopScan);

    // A host and port listed twice in the file end as one row with the later entry's data. The
    // reference is done with before the next rowFor() can move the rows.
    for (const SavedBoards::Board &board : SavedBoards::load(m_savedPath)) {
        Row &row = rowFor(board.host, board.port);
        row.record.id = board.id;
        row.record.name = board.name;
        row.seen = board.seen;
        row.saved = true;
    }
    showRows();
}

void NetworkPage::choose(int index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    // Copied out, because m_rows can change before the reply comes: ports listed again, a board
    // forgotten.
    const QString host = m_rows.at(index).host;
    const quint16 port = m_rows.at(index).port;
    const int baud = m_rows.at(index).baud;
    // A board gives its network port, a serial row its rate: "COM3" with port 0 and baud 115200
    // emits "COM3" and "115200". The signal goes first, so that the window has the new host and
    // port when the path is queued.
    emit chosen(host, QString::number(baud ? baud : port));
    BoardRequest *request = m_send(QString::fromLatin1(Arest::kRoot));
    connect(request, &BoardRequest::finished, this, [this, request, host, port] {
        if (request->answered())
            takeRecord(host, port, request->body());
    });
}

void NetworkPage::remember()
{
    const Endpoint at = m_current();
    const auto port = portOf(at.port);
    // A serial row's rate of 115200 stops here too, being above the highest port.
    if (at.host.trimmed().isEmpty() || !port) {
        say(QStringLiteral("Нечего запомнить: нужны адрес и порт платы."));
        return;
    }
    const QString host = at.host.trimmed();
    for (const Row &row : std::as_const(m_rows)) {
        // A row with no valid `seen` falls through to the request below. For a seen one, save()
        // finds this same row and appends nothing, so the references passed to it stay valid.
        if (row.host == host && row.port == *port && row.seen.isValid()) {
            save(host, *port, row.record, row.seen);
            return;
        }
    }
    // Not seen yet: its record is read first, and it is saved either way.
    BoardRequest *request = m_send(QString::fromLatin1(Arest::kRoot));
    connect(request, &BoardRequest::finished, this, [this, request, host, port] {
        // These stay empty and invalid when the board is silent or its reply is no record; save()
        // then keeps what the row already had.
        BoardRecord record;
        QDateTime seen;
        if (request->answered()) {
            takeRecord(host, *port, request->body());
            if (const auto read = BoardScan::readRecord(request->body())) {
                record = *read;
                seen = QDateTime::currentDateTime();
            }
        }
        save(host, *port, record, seen);
    });
}

void NetworkPage::save(const QString &host, quint16 port, const BoardRecord &record, const QDateTime &seen)
{
    const auto savedCount = std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &row) { return row.saved; });
    const qsizetype rowsBefore = m_rows.size();
    Row &row = rowFor(host, port);
    // At the limit a new entry is refused, but a board saved already can still be refreshed.
    // Without this check the file would silently lose the entries past the limit. Cutting back to
    // rowsBefore drops a row just appended and leaves an existing one alone.
    if (!row.saved && savedCount >= SavedBoards::kMaxBoards) {
        m_rows.resize(rowsBefore);
        say(QStringLiteral("Сохранено уже %1 плат: сначала забудьте какую-нибудь.").arg(SavedBoards::kMaxBoards));
        return;
    }
    const Row before = row;
    row.saved = true;
    if (seen.isValid()) {
        row.record = record;
        row.seen = seen;
    }
    if (!writeSaved()) {
        // An existing row gets its old record and flag back; a new one goes with the resize.
        rowFor(host, port) = before;
        m_rows.resize(rowsBefore);
        say(QStringLiteral("Не удалось сохранить список плат: %1").arg(m_savedPath));
        return;
    }
    showRows();
    say(QStringLiteral("Запомнена плата %1:%2").arg(ShownText::escaped(host)).arg(port));
}

void NetworkPage::forget()
{
    const int index = m_table->currentRow();
    if (index < 0 || index >= m_rows.size() || !m_rows.at(index).saved) {
        say(QStringLiteral("Выберите сохранённую плату."));
        return;
    }
    // The copy serves the undo and, after removeAt(), the message, when the index may mean another
    // row.
    const Row before = m_rows.at(index);
    m_rows[index].saved = false;
    if (!writeSaved()) {
        m_rows[index] = before;
        say(QStringLiteral("Не удалось сохранить список плат: %1").arg(m_savedPath));
        return;
    }
    // A board found by this run's scan stays in the list, unsaved.
    if (!before.found)
        m_rows.removeAt(index);
    showRows();
    say(QStringLiteral("Забыта плата %1:%2").arg(ShownText::escaped(before.host)).arg(before.port));
}

void NetworkPage::startScan()
{
    if (m_scan->isRunning())
        return;
    const Endpoint at = m_current();
    const QList<BoardScan::Target> targets = BoardScan::targets(at.host, at.port, localIpv4Addresses());
    // Counts this scan only; the `found` marks of the run's earlier scans stay on their rows.
    m_foundNow = 0;
    // A disabled button gives the focus away to the window's first control:
    // it goes to «Остановить» instead, and comes back at the end.
    const bool hadFocus = m_find->hasFocus();
    m_stop->setEnabled(true);
    if (hadFocus)
        m_stop->setFocus(Qt::OtherFocusReason);
    m_find->setEnabled(false);
    say(QStringLiteral("Поиск плат: %1 адресов").arg(targets.size()));
    m_scan->start(targets);
    // If the scan is already over when start() returns, scanFinished() has stopped the timer, and
    // starting it now would leave it ticking.
    if (m_scan->isRunning()) {
        showProgress();
        m_progressTimer->start();
    }
}

void NetworkPage::showProgress()
{
    // At least 1, as a range of 0 to 0 turns the bar into a busy indicator. With 254 addresses and
    // 200 remaining, the bar stands at 54 of 254.
    const int total = qMax(1, m_scan->total());
    m_progress->setRange(0, total);
    m_progress->setValue(total - m_scan->remaining());
    m_progress->setFormat(QStringLiteral("осталось %1").arg(m_scan->remaining()));
}

void NetworkPage::scanFinished(bool stopped)
{
    // Stopped first, so that the call below is the last and leaves the bar at the final count.
    m_progressTimer->stop();
    showProgress();
    const bool hadFocus = m_stop->hasFocus();
    m_find->setEnabled(true);
    if (hadFocus)
        m_find->setFocus(Qt::OtherFocusReason);
    m_stop->setEnabled(false);
    say(stopped ? QStringLiteral("Поиск остановлен, найдено плат: %1").arg(m_foundNow)
                : QStringLiteral("Поиск окончен, найдено плат: %1").arg(m_foundNow));
}

void NetworkPage::take(const BoardScan::Found &found)
{
    ++m_foundNow;
    Row &row = rowFor(found.target.host(), found.target.port);
    row.record = found.record;
    row.seen = found.seen;
    row.found = true;
    showRows();

    const Http::Result &result = found.result;
    LogEntry entry;
    // The entry is dated from the start of the exchange: an elapsed count of 250000 puts it 250 ms
    // before `seen`.
    entry.time = found.seen.addMSecs(-result.elapsed.count() / 1000);
    entry.kind = LogEntry::Kind::Exchange;
    entry.url = found.target.url();
    entry.answered = result.opened;
    entry.status = int(result.status);
    entry.outcome = Http::outcomeText(result, BoardScan::options());
    entry.bytes = result.body.size();
    entry.duration = result.elapsed;
    entry.reply = result.body;
    entry.cut = result.cutAtLimit;
    emit exchanged(entry);
}

void NetworkPage::takeRecord(const QString &host, quint16 port, const QByteArray &body)
{
    const auto record = BoardScan::readRecord(body);
    if (!record)
        return;
    Row *row = nullptr;
    for (Row &each : m_rows)
        if (each.host == host && each.port == port)
            row = &each;
    // Only rows already listed are brought up to date: the list is of boards saved or found.
    if (!row)
        return;
    // Changed in memory only: a saved board's new record reaches the file at the next save or
    // forget.
    row->record = *record;
    row->seen = QDateTime::currentDateTime();
    showRows();
}

NetworkPage::Row &NetworkPage::rowFor(const QString &host, quint16 port)
{
    // Hosts are compared as exact text, so two spellings of one address make two rows. The
    // reference returned is good only until m_rows next grows or shrinks.
    for (Row &row : m_rows)
        if (row.host == host && row.port == port)
            return row;
    m_rows.append(Row {host, port, {}, {}, false, false});
    return m_rows.back();
}

bool NetworkPage::writeSaved()
{
    QList<SavedBoards::Board> boards;
    for (const Row &row : std::as_const(m_rows))
        if (row.saved)
            boards.append({row.host, row.port, row.record.id, row.record.name, row.seen});
    return SavedBoards::save(m_savedPath, boards);
}

void NetworkPage::showRows()
{
    if (m_table)
        m_table->showRows(m_rows);
}

// Shown under the buttons, and heard: the focus stays where it is.
void NetworkPage::say(const QString &text)
{
    m_note->setText(text);
    Announcer::of(this)->announce(text);
}
