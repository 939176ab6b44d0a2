#include "pages/graph/Watch.h"

#include "pages/graph/SampleStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A value that is not a number, as the table and the CSV show it: a string
// as it stands, anything else as its JSON.
QString textOf(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default: return QStringLiteral("null");
    }
}

} // namespace

Watch::Watch(SampleStore *store, QObject *parent)
    : QObject(parent)
    , m_store(store)
{
    m_nextRound.setSingleShot(true);
    m_nextRound.setTimerType(Qt::PreciseTimer);
    connect(&m_nextRound, &QTimer::timeout, this, &Watch::startRound);
}

void Watch::start(const QList<Item> &items, std::chrono::milliseconds interval)
{
    stop();
    QStringList names;
    for (const Item &item : items)
        names << item.name;
    m_store->reset(names);
    m_items = items.first(m_store->valueCount());
    m_interval = interval;
    if (m_items.isEmpty() || !m_send)
        return;
    m_running = true;
    startRound();
}

void Watch::stop()
{
    const bool wasRunning = m_running;
    m_running = false;
    m_nextRound.stop();
    if (BoardRequest *request = m_inFlight.data()) {
        m_inFlight.clear();
        request->disconnect(this);
        request->abort();
    }
    if (wasRunning)
        emit stopped();
}

void Watch::startRound()
{
    m_roundClock.start();
    m_next = 0;
    sendNext();
}

void Watch::sendNext()
{
    if (!m_running)
        return;
    if (m_next >= m_items.size()) {
        emit roundEnded();
        const auto spent = std::chrono::milliseconds(m_roundClock.elapsed());
        m_nextRound.start(std::max(m_interval - spent, std::chrono::milliseconds(0)));
        return;
    }
    BoardRequest *request = m_send(m_items[m_next].path);
    m_inFlight = request;
    connect(request, &BoardRequest::finished, this, [this, request] { take(request); });
}

void Watch::take(BoardRequest *request)
{
    if (request != m_inFlight)
        return;
    m_inFlight.clear();
    // Escape, a close, or a change of board: the queue was told to drop everything.
    if (request->isCancelled())
        return stop();

    const int value = m_next++;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    QJsonValue field(QJsonValue::Undefined);
    if (request->answered()) {
        const QJsonDocument reply = QJsonDocument::fromJson(request->body());
        field = reply.isObject() ? reply.object().value(m_items[value].field) : QJsonValue(QJsonValue::Undefined);
    }
    // No reply, or one without the value, leaves a gap: the line breaks, it never drops to zero.
    if (field.isDouble())
        m_store->addNumber(value, now, field.toDouble());
    else if (!field.isUndefined())
        m_store->addText(value, now, textOf(field));
    else
        m_store->addGap(value, now);
    emit sampled(value);
    sendNext();
}
