#include "link/BoardClient.h"

#include "link/BoardLog.h"

#include <QElapsedTimer>

BoardClient::BoardClient(const Http::Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("BoardClient"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
}

BoardClient::~BoardClient()
{
    cancel();
    m_thread.quit();
    m_thread.wait();
}

void BoardClient::get(const QString &url)
{
    QMetaObject::invokeMethod(m_worker, [this, url, options = m_options] {
        QElapsedTimer clock;
        clock.start();
        Http::Result result = Http::get(url, options);
        const std::chrono::microseconds elapsed(clock.nsecsElapsed() / 1000);
        // Dropped, with this object, if it is gone by then.
        QMetaObject::invokeMethod(this, [this, url, result = std::move(result), elapsed] {
            qCInfo(lcBoard).noquote() << "GET" << url << "status" << result.status << "code" << result.code
                                      << (result.opened ? "reply" : "no reply") << result.body.size() << "bytes"
                                      << elapsed.count() / 1000.0 << "ms";
            emit finished(url, result, elapsed);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void BoardClient::cancel()
{
}
