// The request handle's few methods, for the page's tests until the window's
// queue is built: the same behaviour as the handle's interface states.
#include "link/BoardRequest.h"

BoardRequest::BoardRequest(Kind kind, const QString &target, const QString &path, QObject *parent)
    : QObject(parent), m_kind(kind), m_target(target), m_path(path), m_cancel(std::make_shared<Cancel>())
{
}

BoardRequest::~BoardRequest() = default;

bool BoardRequest::isCancelled() const
{
    return m_kind == Kind::Get ? m_http.failure == Http::Failure::Cancelled : m_probe.lookup == NameLookup::Outcome::Cancelled;
}

bool BoardRequest::answered() const
{
    return m_finished && (m_kind == Kind::Get ? m_http.opened : m_probe.answered());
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
