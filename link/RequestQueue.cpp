#include "link/RequestQueue.h"

#include "link/BoardClient.h"
#include "link/LinkProbe.h"
#include "link/SerialClient.h"

#include <curl/curl.h>

RequestQueue::RequestQueue(const Settings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_client(new BoardClient(settings.http, this))
    , m_probe(new LinkProbe(settings.probe, this))
    , m_serial(new SerialClient(settings.serial, this))
{ }

// Whatever still runs is told to end; the workers, children of this object,
// then end after it.
RequestQueue::~RequestQueue()
{
    if (m_running)
        m_running->cancelToken()->cancel();
}

BoardRequest *RequestQueue::get(const QString &url, const QString &path)
{
    return enqueue(new BoardRequest(BoardRequest::Kind::Get, url, path, this), false);
}

BoardRequest *RequestQueue::getNext(const QString &url, const QString &path)
{
    return enqueue(new BoardRequest(BoardRequest::Kind::Get, url, path, this), true);
}

BoardRequest *RequestQueue::probe(const QString &host)
{
    return enqueue(new BoardRequest(BoardRequest::Kind::Probe, host, {}, this), false);
}

BoardRequest *RequestQueue::serial(const QString &port, qint32 baud, const QString &path)
{
    return enqueue(new BoardRequest(port, baud, path, this), false);
}

void RequestQueue::keepSerial(const QString &port, qint32 baud)
{
    m_serial->keepOnly(port, baud);
}

BoardRequest *RequestQueue::enqueue(BoardRequest *request, bool first)
{
    connect(request, &BoardRequest::abortRequested, this, [this, request] { takeOut(request); });
    if (first)
        m_queue.prepend(request);
    else
        m_queue.enqueue(request);
    emit waitingChanged(waiting());
    // Started from the event loop, so that the asker has the handle, and
    // has connected to it, before anything of it happens.
    QMetaObject::invokeMethod(this, &RequestQueue::startNext, Qt::QueuedConnection);
    return request;
}

void RequestQueue::startNext()
{
    if (m_running || m_queue.isEmpty())
        return;
    BoardRequest *request = m_queue.dequeue();
    if (!request)
        return startNext();
    m_running = request;
    emit waitingChanged(waiting());
    request->markStarted();
    emit started(request);
    // A handler of started() may have stopped everything.
    if (m_running != request)
        return;
    const QPointer<BoardRequest> handle(request);
    // What the worker reports, unless the request ended before it did.
    const auto done = [this, handle](const auto &result) {
        if (handle && m_running == handle) {
            handle->finish(result);
            end(handle);
        }
    };
    switch (request->kind()) {
    case BoardRequest::Kind::Get: m_client->get(request->url(), request->sharedCancel(), request, done); break;
    case BoardRequest::Kind::Probe: m_probe->probe(request->host(), request->sharedCancel(), request, done); break;
    case BoardRequest::Kind::Serial:
        m_serial->send(request->port(), request->baud(), Serial::command(request->path()), request->sharedCancel(),
                       request, done);
        break;
    }
}

// After the request's own finished(): whoever else follows every request
// hears of it, and the next one goes out.
void RequestQueue::end(BoardRequest *request)
{
    if (m_running == request)
        m_running = nullptr;
    emit finished(request);
    request->deleteLater();
    startNext();
}

namespace {

Http::Result cancelledExchange()
{
    Http::Result result;
    result.failure = Http::Failure::Cancelled;
    result.code = CURLE_ABORTED_BY_CALLBACK; // as a cancelled exchange reports
    return result;
}

} // namespace

// A request that is aborted ends at once, as cancelled, whether it waited or
// ran: a running exchange stops on its own cancel, and what it still
// reports is dropped.
void RequestQueue::takeOut(BoardRequest *request)
{
    if (request->isFinished())
        return;
    if (m_running != request)
        m_queue.removeAll(request);
    switch (request->kind()) {
    case BoardRequest::Kind::Get: request->finish(cancelledExchange()); break;
    case BoardRequest::Kind::Probe: {
        LinkProbe::Result result;
        result.host = request->host();
        result.lookup = NameLookup::Outcome::Cancelled;
        request->finish(result);
        break;
    }
    case BoardRequest::Kind::Serial: {
        Serial::Result result;
        result.failure = Serial::Failure::Cancelled;
        request->finish(result);
        break;
    }
    }
    if (m_running == request)
        m_running = nullptr;
    emit waitingChanged(waiting());
    emit finished(request);
    request->deleteLater();
    QMetaObject::invokeMethod(this, &RequestQueue::startNext, Qt::QueuedConnection);
}

void RequestQueue::stop()
{
    // In the order they were asked for: the running one first.
    QList<QPointer<BoardRequest>> all;
    if (m_running)
        all << m_running;
    all << m_queue;
    for (const QPointer<BoardRequest> &request : all) {
        if (request)
            request->abort();
    }
}
