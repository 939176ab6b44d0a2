#include "link/SerialLink.h"

#include "link/SerialPortCheck.h"

#include <QSerialPort>
#include <QTimer>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Past this, QSerialPort stops reading the line until we have read; the
// rest of a line cut at the limit waits in the driver, not in memory.
constexpr qint64 kPortBuffer = qint64(64) * 1024;
// The record that CR CR asks for ends so; so does every reply.
constexpr char kLineEnd[] = "\r\n";

} // namespace

SerialLink::SerialLink(const Serial::Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_port(new QSerialPort(this))
    , m_stall(new QTimer(this))
    , m_total(new QTimer(this))
    , m_wait(new QTimer(this))
    , m_quiet(new QTimer(this))
{
    for (QTimer *timer : {m_stall, m_total, m_wait, m_quiet})
        timer->setSingleShot(true);
    m_port->setReadBufferSize(kPortBuffer);
    connect(m_port, &QSerialPort::readyRead, this, &SerialLink::arrived);
    // Handled from the event loop: the port is closed there, never inside
    // its own notification.
    connect(m_port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) {
        if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError || error == QSerialPort::WriteError)
            QMetaObject::invokeMethod(
                this, [this, opening = m_opening] { failed(opening); }, Qt::QueuedConnection);
    });
    connect(m_stall, &QTimer::timeout, this, [this] { end(Serial::Failure::Stalled); });
    connect(m_total, &QTimer::timeout, this, [this] { end(Serial::Failure::TotalTimeout); });
    connect(m_wait, &QTimer::timeout, this, [this] {
        // No record in time (a board that does not reset, or one that says
        // nothing): the line is settled all the same. Settling too long
        // (a board that never stops talking): the command goes out anyway.
        if (m_step == Step::Waking)
            settle();
        else if (m_step == Step::Settling)
            writeCommand();
    });
    connect(m_quiet, &QTimer::timeout, this, [this] {
        if (m_step == Step::Settling)
            writeCommand();
    });
}

SerialLink::~SerialLink()
{
    // A command still running is dropped with its thread: nobody waits for it.
    m_hook.reset();
}

void SerialLink::send(Job job)
{
    m_jobs.append(std::move(job));
    startNext();
}

void SerialLink::keepOnly(const QString &port, qint32 baud)
{
    m_kept = std::pair(port, baud);
    if (!m_job && !isKept())
        closePort();
}

bool SerialLink::isKept() const
{
    return !m_kept || (m_kept->first == m_openPort && m_kept->second == m_port->baudRate());
}

void SerialLink::startNext()
{
    if (m_job || m_jobs.isEmpty())
        return;
    m_job = m_jobs.dequeue();
    const quint64 number = ++m_jobNumber;
    m_clock.start();
    m_line.clear();
    // Cancelled from the window's thread: ended here, in turn, at once.
    m_hook = std::make_unique<CancelHook>(m_job->cancel.get(), [this, number] {
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                if (m_job && m_jobNumber == number)
                    end(Serial::Failure::Cancelled);
            },
            Qt::QueuedConnection);
    });
    if (m_hook->cancelled())
        return end(Serial::Failure::Cancelled);
    m_total->start(m_options.totalTimeout);
    if (m_port->isOpen() && (m_openPort != m_job->port || m_port->baudRate() != m_job->baud))
        closePort();
    if (!m_port->isOpen())
        return open();
    if (!m_synced)
        return settle();
    writeCommand();
}

void SerialLink::open()
{
    m_openPort = m_job->port;
    m_port->setPortName(m_job->port);
    m_port->setBaudRate(m_job->baud);
    ++m_opening;
    if (!m_port->open(QIODevice::ReadWrite))
        return end(Serial::Failure::NotOpened, Serial::openFailureText(*m_port, m_job->port, m_job->baud));
    // Boards on a USB port of the chip's own send nothing until the
    // terminal is ready; a pseudo-terminal has no such line and refuses.
    m_port->setDataTerminalReady(true);
    m_port->clearError();
    m_synced = true;
    // An Uno resets when its port opens: CR CR asks for the record once it is up.
    m_step = Step::Waking;
    m_port->write("\r\r");
    m_wait->start(std::min(m_options.wakeTimeout, m_options.totalTimeout));
}

void SerialLink::settle()
{
    m_step = Step::Settling;
    m_port->clear(QSerialPort::Input);
    m_quiet->start(quietTime());
    m_wait->start(std::max<std::chrono::milliseconds>(1s, 4 * quietTime()));
}

// Some forty bytes' time at the port's rate, and no less than a USB
// adapter's own latency.
std::chrono::milliseconds SerialLink::quietTime() const
{
    return std::max<std::chrono::milliseconds>(50ms,
                                               std::chrono::milliseconds(400'000 / std::max(1, m_port->baudRate())));
}

void SerialLink::writeCommand()
{
    m_quiet->stop();
    m_wait->stop();
    m_port->clear(QSerialPort::Input);
    m_line.clear();
    m_step = Step::Reading;
    m_synced = false;
    // In one write: a board answers what has arrived as soon as no more
    // is waiting, so a command in pieces would get a broken reply.
    m_port->write(m_job->command);
    m_stall->start(m_options.stallTimeout);
}

void SerialLink::arrived()
{
    switch (m_step) {
    case Step::Idle: {
        // Nobody asked: dropped, though it may end a reply given up before.
        const QByteArray bytes = m_port->readAll();
        if (bytes.contains(kLineEnd))
            m_synced = true;
        return;
    }
    case Step::Waking:
        m_line += m_port->readAll();
        if (m_line.contains(kLineEnd)) {
            m_wait->stop();
            settle();
        }
        return;
    case Step::Settling:
        m_port->readAll();
        m_quiet->start(quietTime());
        return;
    case Step::Reading: break;
    }
    const qsizetype from = std::max<qsizetype>(0, m_line.size() - 1);
    m_line += m_port->read(m_options.maxReply + 2 - m_line.size());
    const qsizetype lineEnd = m_line.indexOf(kLineEnd, from);
    if (lineEnd >= 0) {
        m_line.truncate(lineEnd);
        m_synced = true;
        return end(Serial::Failure::None);
    }
    // Longer than the limit, its end included: the rest stays unread.
    if (m_line.size() >= m_options.maxReply + 2)
        return end(Serial::Failure::None);
    m_stall->start(m_options.stallTimeout);
}

void SerialLink::failed(quint64 opening)
{
    if (opening != m_opening || !m_port->isOpen())
        return;
    if (!Serial::lineGone(*m_port)) {
        // Reading again turns the port's notifications back on.
        m_port->clearError();
        return arrived();
    }
    closePort();
    if (m_job)
        end(Serial::Failure::Closed);
}

void SerialLink::end(Serial::Failure failure, const QString &why)
{
    if (!m_job)
        return;
    for (QTimer *timer : {m_stall, m_total, m_wait, m_quiet})
        timer->stop();
    Serial::Result result;
    result.failure = failure;
    result.why = why;
    if (m_step == Step::Reading) {
        result.replied = failure == Serial::Failure::None;
        result.cutAtLimit = result.replied && m_line.size() > m_options.maxReply;
        if (result.cutAtLimit)
            m_line.truncate(m_options.maxReply);
        result.reply = m_line;
    }
    // Given up while a board boots: the next command opens it afresh
    // rather than speak to it half awake.
    if (m_step == Step::Waking && failure != Serial::Failure::None)
        closePort();
    m_step = Step::Idle;
    m_line.clear();
    result.elapsed = std::chrono::microseconds(m_clock.nsecsElapsed() / 1000);
    Job job = std::move(*m_job);
    m_job.reset();
    m_hook.reset();
    job.done(result);
    if (!isKept())
        closePort();
    // From the event loop: a run of commands that fail at once does not nest.
    QMetaObject::invokeMethod(this, &SerialLink::startNext, Qt::QueuedConnection);
}

void SerialLink::closePort()
{
    if (m_port->isOpen())
        m_port->close();
    m_port->clearError();
    m_synced = true;
}
