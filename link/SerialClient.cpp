#include "link/SerialClient.h"

#include "link/BoardLog.h"
#include "link/SerialLink.h"

#include <QPointer>

SerialClient::SerialClient(const Serial::Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_link(new SerialLink(options))
{
    m_thread.setObjectName(QStringLiteral("SerialClient"));
    m_link->moveToThread(&m_thread);
}

// The port closes in its own thread, whatever it waits for; nothing there
// blocks, so this returns at once.
SerialClient::~SerialClient()
{
    if (!m_thread.isRunning()) {
        delete m_link;
        return;
    }
    QMetaObject::invokeMethod(
        m_link,
        [link = m_link] {
            delete link;
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    m_thread.wait();
}

// At the first command rather than with the window, since start-up shows it.
void SerialClient::start()
{
    if (!m_thread.isRunning())
        m_thread.start();
}

void SerialClient::send(const QString &port, qint32 baud, const QByteArray &command, std::shared_ptr<Cancel> cancel,
                        QObject *receiver, Done done)
{
    start();
    SerialLink::Job job;
    job.port = port;
    job.baud = baud;
    job.command = command;
    job.cancel = std::move(cancel);
    job.done = [port, command, options = m_options, receiver = QPointer<QObject>(receiver),
                done = std::move(done)](const Serial::Result &result) {
        qCInfo(lcBoard).noquote().nospace() << "serial:" << port << ' ' << QString::fromUtf8(command.chopped(1)) << ": "
                                            << Serial::outcomeText(result, options) << ", " << result.reply.size()
                                            << " bytes, " << double(result.elapsed.count()) / 1000.0 << " ms";
        if (!receiver)
            return;
        // Dropped, with the receiver, if it is gone by then.
        QMetaObject::invokeMethod(
            receiver, [done, result] { done(result); }, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        m_link, [link = m_link, job = std::move(job)]() mutable { link->send(std::move(job)); }, Qt::QueuedConnection);
}

void SerialClient::keepOnly(const QString &port, qint32 baud)
{
    if (!m_thread.isRunning())
        return; // nothing is open
    QMetaObject::invokeMethod(
        m_link, [link = m_link, port, baud] { link->keepOnly(port, baud); }, Qt::QueuedConnection);
}
