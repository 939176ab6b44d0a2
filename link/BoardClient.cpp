#include "link/BoardClient.h"

#include "link/BoardLog.h"

BoardClient::BoardClient(const Http::Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_worker(std::make_unique<QObject>())
{
    m_thread.setObjectName(QStringLiteral("BoardClient"));
    m_worker->moveToThread(&m_thread);
}

BoardClient::~BoardClient()
{
    cancel();
    m_thread.quit();
    m_thread.wait();
}

void BoardClient::get(const QString &url)
{
    // Started at the first request, not with the window: start-up shows it.
    if (!m_thread.isRunning())
        m_thread.start();
    QMetaObject::invokeMethod(m_worker.get(), [this, url] {
        Http::Result result = Http::get(url, m_options, &m_cancel);
        // Dropped, with this object, if it is gone by then.
        QMetaObject::invokeMethod(this, [this, url, result = std::move(result)] {
            qCInfo(lcBoard).noquote().nospace() << "GET " << url << ": " << Http::outcomeText(result, m_options) << ", "
                                                << result.bodyBytes << " bytes, " << result.elapsed.count() / 1000.0
                                                << " ms";
            emit finished(url, result);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void BoardClient::cancel()
{
    m_cancel.cancel();
}
