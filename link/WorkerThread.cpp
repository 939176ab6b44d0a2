/*
 * Work is posted as queued calls to an object living in the thread, so its event loop runs the
 * pieces in order.
 */
#include "link/WorkerThread.h"

WorkerThread::WorkerThread(const QString &name)
    : m_context(std::make_unique<QObject>())
{
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
}

WorkerThread::~WorkerThread()
{
    m_thread.quit();
    m_thread.wait();
}

void WorkerThread::run(std::function<void()> work)
{
    if (!m_thread.isRunning())
        m_thread.start();
    QMetaObject::invokeMethod(m_context.get(), std::move(work), Qt::QueuedConnection);
}
