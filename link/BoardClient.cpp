#include "link/BoardClient.h"

#include "link/BoardLog.h"

BoardClient::BoardClient(const Http::Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_worker(QStringLiteral("BoardClient"))
{
}

// The worker, which goes first of the members, ends after the cancelled GET.
BoardClient::~BoardClient()
{
    cancel();
}

void BoardClient::get(const QString &url)
{
    m_worker.run([this, url] {
        Http::Result result = Http::get(url, m_options, &m_cancel);
        // Dropped, with this object, if it is gone by then.
        QMetaObject::invokeMethod(this, [this, url, result = std::move(result)] {
            qCInfo(lcBoard).noquote().nospace() << "GET " << url << ": " << Http::outcomeText(result, m_options) << ", "
                                                << result.bodyBytes << " bytes, " << result.elapsed.count() / 1000.0
                                                << " ms";
            emit finished(url, result);
        }, Qt::QueuedConnection);
    });
}

void BoardClient::cancel()
{
    m_cancel.cancel();
}
