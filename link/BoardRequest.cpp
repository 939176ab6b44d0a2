#include "link/BoardRequest.h"

#include <QUrl>

BoardRequest::BoardRequest(Kind kind, const QString &target, const QString &path, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_target(target)
    , m_path(path)
    , m_cancel(std::make_shared<Cancel>())
{
    m_probe.host = kind == Kind::Probe ? target : QString();
}

BoardRequest::~BoardRequest() = default;

QString BoardRequest::board() const
{
    const QUrl url(this->url());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url.host() + u':' + QString::number(url.port(url.scheme() == u"https" ? 443 : 80));
}

bool BoardRequest::isCancelled() const
{
    if (m_kind == Kind::Get)
        return m_http.failure == Http::Failure::Cancelled;
    return m_probe.lookup == NameLookup::Outcome::Cancelled;
}

bool BoardRequest::answered() const
{
    if (!m_finished)
        return false;
    return m_kind == Kind::Get ? m_http.opened : m_probe.answered();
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
