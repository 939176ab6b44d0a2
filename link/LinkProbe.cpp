/*
 * Runs one probe as a job on the worker thread and hands its result back to the asker. Each job
 * calls run(), which resolves the host and goes on to the echo only when an address was found,
 * then logs the outcome in words and queues the callback to the receiver. The echoer is shared by
 * successive jobs, while each job fills a Result of its own. The constructors all end in the one
 * that takes an echoer.
 */
#include "link/LinkProbe.h"

#include "link/BoardLog.h"
#include "link/NameLookup.h"

#include <QPointer>

#include <atomic>

namespace {

// "1 мс", "5 с", "250 мкс".
QString span(std::chrono::microseconds t)
{
    // The largest unit that divides evenly wins, so seconds are tried first: 5,000,000 gives "5
    // с", not "5000 мс", while 1500 has a remainder in both tests and stays "1500 мкс".
    if (t.count() % 1'000'000 == 0)
        return QStringLiteral("%1 с").arg(t.count() / 1'000'000);
    if (t.count() % 1000 == 0)
        return QStringLiteral("%1 мс").arg(t.count() / 1000);
    return QStringLiteral("%1 мкс").arg(t.count());
}

// Once per run: without it "Тест" can never find a board, and says nothing.
void tellNoSocketOnce()
{
    static std::atomic<bool> told {false};
    // exchange() returns the old value, so just one caller sees false and goes on to log, even if
    // several threads get here together.
    if (told.exchange(true))
        return;
    // A warning of the board log: shown on standard error even with the log off.
    qCWarning(lcBoard).noquote()
        << "korvane: no ICMP socket can be opened, so \"Тест\" does nothing. To let every group send pings, as root:\n"
           "  echo 'net.ipv4.ping_group_range = 0 2147483647' > /etc/sysctl.d/60-korvane-ping.conf\n"
           "  sysctl -p /etc/sysctl.d/60-korvane-ping.conf";
}

} // namespace

LinkProbe::LinkProbe(QObject *parent)
    : LinkProbe(Settings {}, parent)
{ }

LinkProbe::LinkProbe(const Settings &settings, QObject *parent)
    : LinkProbe(settings, makeIcmpEchoer(settings.sockets), parent)
{ }

LinkProbe::LinkProbe(const Settings &settings, std::unique_ptr<IcmpEchoer> echoer, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_echoer(std::move(echoer))
    , m_worker(QStringLiteral("LinkProbe"))
{ }

LinkProbe::~LinkProbe() = default;

void LinkProbe::probe(const QString &host, std::shared_ptr<Cancel> cancel, QObject *receiver, Done done)
{
    // The lambda is mutable so that `done` can be moved on into the queued call below.
    m_worker.run([this, host, cancel = std::move(cancel), receiver = QPointer<QObject>(receiver),
                  done = std::move(done)]() mutable {
        const Result result = run(*m_echoer, host, m_settings, cancel.get());
        qCInfo(lcBoard).noquote().nospace()
            << "Тест " << result.host << " (" << result.address << "): " << outcomeText(result, m_settings) << ", "
            << double(result.elapsed.count()) / 1000.0 << " ms";
        if (!receiver)
            return;
        // Queued, so `done` runs from the receiver's event loop and not on the worker. The closure
        // carries its own copy of the result, since the worker's local is gone by then.
        QMetaObject::invokeMethod(
            receiver, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
    });
}

QString LinkProbe::outcomeText(const Result &result, const Settings &settings)
{
    // The lookup is judged first: unless it found an address, `echo` still holds its default,
    // TimedOut, which would read as a missing reply.
    switch (result.lookup) {
    case NameLookup::Outcome::Found: break;
    case NameLookup::Outcome::NotFound: return QStringLiteral("имя не найдено");
    case NameLookup::Outcome::TimedOut:
        return QStringLiteral("имя не найдено за %1").arg(span(IcmpEchoer::kLookupLimit));
    case NameLookup::Outcome::Cancelled: return QStringLiteral("отменено");
    }
    switch (result.echo) {
    case IcmpEchoer::Echo::Answered: return QStringLiteral("эхо пришло за %1").arg(span(settings.timeout));
    case IcmpEchoer::Echo::NoSocket: return QStringLiteral("нет ICMP-сокета");
    case IcmpEchoer::Echo::SendFailed: return QStringLiteral("эхо не отправлено");
    case IcmpEchoer::Echo::TimedOut: return QStringLiteral("нет эха за %1").arg(span(settings.timeout));
    }
    return {};
}

LinkProbe::Result LinkProbe::run(IcmpEchoer &echoer, const QString &host, const Settings &settings, Cancel *cancel)
{
    const auto start = std::chrono::steady_clock::now();
    // Stamps the elapsed time on whichever return is taken, so a failed lookup reports its
    // duration too.
    const auto done = [&start](Result &r) -> Result & {
        r.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        return r;
    };
    Result result;
    result.host = host;
    const IcmpEchoer::Address address = echoer.resolve(host, cancel);
    result.lookup = address.outcome;
    if (!address)
        return done(result);
    result.address = QString::fromStdString(IpAddress::ipv4(*address).text());
    result.echo = echoer.echo(*address, settings.payloadSize, settings.timeout);
    if (result.echo == IcmpEchoer::Echo::NoSocket)
        tellNoSocketOnce();
    return done(result);
}
