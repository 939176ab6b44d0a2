#include "link/LinkProbe.h"

#include "link/BoardLog.h"
#include "link/NameLookup.h"

#include <atomic>

namespace {

QString words(const LinkProbe::Result &r)
{
    switch (r.lookup) {
    case NameLookup::Outcome::Found:
        break;
    case NameLookup::Outcome::NotFound:
        return QStringLiteral("no address");
    case NameLookup::Outcome::TimedOut:
        return QStringLiteral("lookup timed out");
    case NameLookup::Outcome::Cancelled:
        return QStringLiteral("cancelled");
    }
    switch (r.echo) {
    case IcmpEchoer::Echo::Answered:
        return QStringLiteral("echo answered");
    case IcmpEchoer::Echo::NoSocket:
        return QStringLiteral("no ICMP socket");
    case IcmpEchoer::Echo::SendFailed:
        return QStringLiteral("echo not sent");
    case IcmpEchoer::Echo::TimedOut:
        return QStringLiteral("no echo in time");
    }
    return {};
}

// Once per run: without it "Тест" can never find a board, and says nothing.
void tellNoSocketOnce()
{
    static std::atomic<bool> told{false};
    if (told.exchange(true))
        return;
    qCWarning(lcBoard).noquote()
        << "Тест: no ICMP socket can be opened, so no board answers the link test. Let your group send pings:"
           " sudo sysctl -w net.ipv4.ping_group_range=\"0 2147483647\" (the .deb installs this in"
           " /etc/sysctl.d/; see the README).";
}

} // namespace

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
    cancel();
    m_thread.quit();
    m_thread.wait();
}

void LinkProbe::probe(const QString &host)
{
    QMetaObject::invokeMethod(m_worker, [this, host] {
        const Result result = run(*m_echoer, host, m_settings, &m_cancel);
        QMetaObject::invokeMethod(this, [this, result] {
            qCInfo(lcBoard).noquote() << "Тест" << result.host << result.address << words(result);
            emit finished(result);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void LinkProbe::cancel()
{
    m_cancel.cancel();
}

LinkProbe::Result LinkProbe::run(IcmpEchoer &echoer, const QString &host, const Settings &settings, Cancel *cancel)
{
    Result result;
    result.host = host;
    const IcmpEchoer::Address address = echoer.resolve(host, cancel);
    result.lookup = address.outcome;
    if (!address)
        return result;
    result.address = QString::fromStdString(IpAddress::ipv4(*address).text());
    result.echo = echoer.echo(*address, settings.payloadSize, settings.timeout);
    if (result.echo == IcmpEchoer::Echo::NoSocket)
        tellNoSocketOnce();
    return result;
}
