/*
 * Keeps one request's target and state while the queue drives it: markStarted() as it goes out,
 * then the finish() for its kind, which stores the result before it emits finished(), so that
 * slots can read it. The first finish() counts and later ones do nothing. abort() finishes nothing
 * itself: it cancels the shared token and signals the queue.
 */
#include "link/BoardRequest.h"

#include <QUrl>

BoardRequest::BoardRequest(Kind kind, const QString &target, const QString &path, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_target(target)
    , m_path(path)
    , m_cancel(std::make_shared<Cancel>())
{
    // Lets a probe name its host before it has run; finish() replaces the whole result.
    m_probe.host = kind == Kind::Probe ? target : QString();
}

BoardRequest::BoardRequest(const QString &port, qint32 baud, const QString &path, QObject *parent)
    : BoardRequest(Kind::Serial, port, path, parent)
{
    m_baud = baud;
}

BoardRequest::~BoardRequest() = default;

QString BoardRequest::url() const
{
    switch (m_kind) {
    case Kind::Get: return m_target;
    case Kind::Serial: return Serial::targetText(m_target, m_path);
    case Kind::Probe: break;
    }
    return {};
}

QString BoardRequest::board() const
{
    if (m_kind == Kind::Serial)
        return m_target;
    // `this->` is needed, as the variable hides the method.
    const QUrl url(this->url());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // The default port is written out, so "uno" and "uno:80" over http are the same board.
    return url.host() + u':' + QString::number(url.port(url.scheme() == u"https" ? 443 : 80));
}

bool BoardRequest::isCancelled() const
{
    switch (m_kind) {
    case Kind::Get: return m_http.failure == Http::Failure::Cancelled;
    case Kind::Serial: return m_serial.failure == Serial::Failure::Cancelled;
    case Kind::Probe: break;
    }
    // Read from the stored result, not from the token: abort() alone does not change it.
    return m_probe.lookup == NameLookup::Outcome::Cancelled;
}

bool BoardRequest::answered() const
{
    if (!m_finished)
        return false;
    switch (m_kind) {
    case Kind::Get: return m_http.opened;
    case Kind::Serial: return m_serial.replied;
    case Kind::Probe: break;
    }
    return m_probe.answered();
}

void BoardRequest::abort()
{
    if (m_finished)
        return;
    m_cancel->cancel();
    emit abortRequested();
}

void BoardRequest::markStarted()
{
    m_started = true;
    emit started();
}

void BoardRequest::finish(const Http::Result &result)
{
    if (m_finished)
        return;
    m_http = result;
    m_finished = true;
    emit finished();
}

void BoardRequest::finish(const LinkProbe::Result &result)
{
    if (m_finished)
        return;
    m_probe = result;
    m_finished = true;
    emit finished();
}

void BoardRequest::finish(const Serial::Result &result)
{
    if (m_finished)
        return;
    m_serial = result;
    m_finished = true;
    emit finished();
}
