/*
 * Lists the addresses to try, sends each a GET from a thread pool and knows a board by the JSON it
 * returns. start() queues one job per target, and each job posts its result to take() on the
 * scan's own thread, so the counters need no lock. Cancelled jobs report too, which is how the
 * count still reaches zero and finished() follows. A run number keeps results of a replaced scan
 * out of the current one.
 */
#include "link/BoardScan.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// A record is a few hundred bytes; a longer reply is no board's.
constexpr qsizetype kMaxRecord = 64 * 1024;

std::optional<quint32> ipv4(const QString &text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 4)
        return std::nullopt;
    quint32 address = 0;
    for (const QString &part : parts) {
        bool ok = false;
        const uint octet = part.toUInt(&ok, 10);
        if (!ok || octet > 255 || part.size() > 3)
            return std::nullopt;
        // The first octet ends up highest: 1, 2, 3, 4 give 0x01020304.
        address = address << 8 | octet;
    }
    return address;
}

// Ids are strings in the library's records, numbers in some sketches.
QString asText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Seventeen digits keep a long id whole; with the default six, 1234567 would read 1.23457e+06.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return {};
}

} // namespace

QString BoardScan::Target::host() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg(address >> 16 & 0xff)
        .arg(address >> 8 & 0xff)
        .arg(address & 0xff);
}

QString BoardScan::Target::url() const
{
    return QStringLiteral("http://%1:%2/").arg(host()).arg(port);
}

std::optional<BoardRecord> BoardScan::readRecord(const QByteArray &body)
{
    if (body.size() > kMaxRecord)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const bool named = object.contains(u"id") || object.contains(u"name");
    // A missing key gives an undefined value, which fails both tests; so does "connected" as 1 or
    // as a string.
    const bool board = object.value(u"variables").isObject() || object.value(u"connected") == QJsonValue(true);
    if (!named || !board)
        return std::nullopt;
    return BoardRecord {asText(object.value(u"id")), asText(object.value(u"name")), asText(object.value(u"hardware"))};
}

Http::Options BoardScan::options()
{
    Http::Options options;
    options.connectTimeout = 300ms;
    options.stallTimeout = 2s;
    options.totalTimeout = 2s;
    // A redirect could lead anywhere, off the /24 included.
    options.maxRedirects = 0;
    // The addresses are this network's own, which no proxy serves.
    options.direct = true;
    options.maxBody = kMaxRecord;
    return options;
}

QList<BoardScan::Target> BoardScan::subnet(quint32 address, const QList<quint16> &ports)
{
    QList<Target> targets;
    const quint32 base = address & 0xffffff00u;
    // Leaves out 0, the network itself, and 255, its broadcast address; two ports make 508
    // targets.
    for (quint32 last = 1; last <= 254; ++last)
        for (const quint16 port : ports)
            targets.append({base | last, port});
    return targets;
}

QList<BoardScan::Target> BoardScan::targets(const QString &host, const QString &port, const QList<quint32> &interfaces)
{
    QList<quint16> ports {80};
    bool ok = false;
    const uint typed = port.trimmed().toUInt(&ok, 10);
    // 80 is in the list already; text that is no number, or 65536, adds nothing.
    if (ok && typed > 0 && typed <= 65535 && typed != 80)
        ports.append(quint16(typed));

    QList<quint32> nets;
    // A host name adds no network here. Masking to the /24 lets two addresses of one network
    // compare equal below.
    if (const auto address = ipv4(host))
        nets.append(*address & 0xffffff00u);
    for (const quint32 address : interfaces)
        nets.append(address & 0xffffff00u);
    QList<Target> targets;
    QList<quint32> done;
    for (const quint32 net : nets) {
        // Not this network, nor multicast and above.
        const quint32 first = net >> 24;
        if (first == 0 || first >= 224 || done.contains(net))
            continue;
        done.append(net);
        targets += subnet(net, ports);
    }
    return targets;
}

BoardScan::BoardScan(QObject *parent)
    : QObject(parent)
{
    m_pool.setObjectName(QStringLiteral("BoardScan"));
    // A job holds its thread for the whole GET, so this also limits the exchanges open at once.
    m_pool.setMaxThreadCount(kAtOnce);
}

BoardScan::~BoardScan()
{
    // The jobs use `this` to post their results, so they must all end before the object goes.
    if (m_cancel)
        m_cancel->cancel();
    // Each is back at once: a cancel ends any wait of the exchange.
    m_pool.waitForDone();
}

void BoardScan::start(const QList<Target> &targets)
{
    if (m_cancel)
        m_cancel->cancel(); // what is left of an earlier scan ends unheard
    // A new token, since the old one stays cancelled for the jobs that still hold it.
    m_cancel = std::make_shared<Cancel>();
    // Late results of earlier jobs carry an older number, so the counters can be reset at once.
    const int run = ++m_run;
    m_total = int(targets.size());
    m_left = m_total;
    m_stopped = false;
    const Http::Options options = BoardScan::options();
    for (const Target &target : targets) {
        m_pool.start([this, run, target, options, cancel = m_cancel] {
            Http::Result result;
            // A job that was still waiting in the pool sends nothing, but reports all the same.
            if (!cancel->cancelled())
                result = Http::get(target.url(), options, cancel.get());
            else
                result.failure = Http::Failure::Cancelled;
            // Queued: taken on this object's thread; dropped if it is gone.
            QMetaObject::invokeMethod(
                this, [this, run, target, result] { take(run, target, result); }, Qt::QueuedConnection);
        });
    }
    // Without targets no take() would come to end the scan.
    if (m_total == 0)
        emit finished(false);
}

void BoardScan::stop()
{
    if (!isRunning() || !m_cancel)
        return;
    // Results already queued are still read, so found() may follow a stop.
    m_stopped = true;
    m_cancel->cancel();
}

void BoardScan::take(int run, const Target &target, const Http::Result &result)
{
    if (run != m_run)
        return;
    // Counted before the signals, so at the last result isRunning() is already false in their
    // slots.
    --m_left;
    if (result.opened) {
        if (auto record = readRecord(result.body))
            emit found(Found {target, QDateTime::currentDateTime(), *record, result});
    }
    emit progress(m_left, m_total);
    if (m_left == 0)
        emit finished(m_stopped);
}
