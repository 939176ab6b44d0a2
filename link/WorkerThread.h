#pragma once

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

// A thread of its own for one kind of work, started at the first piece of
// it rather than with the window, since start-up shows it. Pieces run there
// one after another; the thread ends, after the one it runs, with this object.
class WorkerThread
{
public:
    explicit WorkerThread(const QString &name);
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    void run(std::function<void()> work);

private:
    QThread m_thread;
    std::unique_ptr<QObject> m_context; // lives in m_thread: what is invoked on it runs there
};
