#include "tools/board/LogWriter.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

struct LogWriter::Shared {
    std::FILE *out = nullptr;
    std::size_t capacity = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::string waiting;            // whole lines, each with its "\n"
    unsigned long long dropped = 0; // since the last note
    bool writing = false;
    bool closing = false;

    void noteDropped()
    {
        waiting += std::to_string(dropped) + (dropped == 1 ? " log line dropped\n" : " log lines dropped\n");
        dropped = 0;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return !waiting.empty() || dropped > 0 || closing; });
            // The output has just taken all it was given: room again.
            if (waiting.empty() && dropped > 0)
                noteDropped();
            if (waiting.empty())
                return; // closing, and nothing left
            std::string batch;
            batch.swap(waiting);
            writing = true;
            lock.unlock();
            std::fwrite(batch.data(), 1, batch.size(), out); // may block: nobody waits on it
            std::fflush(out);
            lock.lock();
            writing = false;
            changed.notify_all();
        }
    }
};

LogWriter::LogWriter(std::FILE *out, std::size_t capacity)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->out = out;
    m_shared->capacity = capacity;
    std::thread([shared = m_shared] { shared->run(); }).detach();
}

LogWriter::~LogWriter()
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->closing = true;
    m_shared->changed.notify_all();
    m_shared->changed.wait_for(lock, std::chrono::seconds(1), [this] {
        return m_shared->waiting.empty() && m_shared->dropped == 0 && !m_shared->writing;
    });
}

void LogWriter::write(const std::string &line)
{
    std::lock_guard lock(m_shared->mutex);
    Shared &s = *m_shared;
    if (s.waiting.size() + line.size() + 1 > s.capacity) {
        ++s.dropped;
        return;
    }
    if (s.dropped > 0)
        s.noteDropped(); // where the lines went; a note may overrun the capacity by its few bytes
    s.waiting.append(line).append(1, '\n');
    s.changed.notify_all();
}
