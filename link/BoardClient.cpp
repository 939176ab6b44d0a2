/*
 * Each GET becomes a job on the worker thread, which logs the outcome and posts the result to the
 * receiver's thread as a queued call.
 */
#include "link/BoardClient.h"

#include "link/BoardLog.h"

#include <QPointer>

BoardClient::BoardClient(const Http::Options &options, QObject *parent)
    : QObject(parent)
    , m_options(options)
    , m_worker(QStringLiteral("BoardClient"))
{ }

BoardClient::~BoardClient() = default;

void BoardClient::get(const QString &url, std::shared_ptr<Cancel> cancel, QObject *receiver, Done done)
{
    // A copy, so that the job needs no pointer to this object; the shared token likewise lives as
    // long as the job.
    const Http::Options options = m_options;
    m_worker.run([url, options, cancel = std::move(cancel), receiver = QPointer<QObject>(receiver),
                  done = std::move(done)]() mutable {
        Http::Result result = Http::get(url, options, cancel.get());
        // `elapsed` counts microseconds: 1500 is logged as 1.5 ms.
        qCInfo(lcBoard).noquote().nospace()
            << "GET " << url << ": " << Http::outcomeText(result, options) << ", " << result.bodyBytes << " bytes, "
            << double(result.elapsed.count()) / 1000.0 << " ms";
        if (!receiver)
            return;
        // Dropped, with the receiver, if it is gone by then.
        QMetaObject::invokeMethod(
            receiver, [done = std::move(done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    });
}
