#include "link/LinkProbe.h"

#include "link/BoardLog.h"

LinkProbe::LinkProbe(QObject *parent) : LinkProbe(Settings{}, parent) {}

LinkProbe::LinkProbe(const Settings &settings, QObject *parent)
    : LinkProbe(settings, makeIcmpEchoer(settings.sockets), parent)
{
}

LinkProbe::LinkProbe(const Settings &settings, std::unique_ptr<IcmpEchoer> echoer, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_echoer(std::move(echoer))
    , m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("LinkProbe"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

LinkProbe::~LinkProbe()
{
    m_thread.quit();
    m_thread.wait();
}

void LinkProbe::probe(const QString &host)
{
    QMetaObject::invokeMethod(m_worker, [this, host] {
        const bool answered = answers(*m_echoer, host, m_settings);
        QMetaObject::invokeMethod(this, [this, host, answered] {
            qCInfo(lcBoard).noquote() << "echo" << host << (answered ? "answered" : "not answered");
            emit finished(host, answered);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

bool LinkProbe::answers(IcmpEchoer &echoer, const QString &host, const Settings &settings)
{
    const std::optional<in_addr> address = echoer.resolve(host);
    return address && echoer.echo(*address, settings.payloadSize, settings.timeout);
}
