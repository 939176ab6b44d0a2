#pragma once

#include "tests/support/TestHttpServer.h"

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>

// Makes `server` hold the first `held` requests (all, by default) until
// release(), as a board that takes a request and stays silent; every request
// is then answered with its own target as the body.
class HeldReplies
{
public:
    explicit HeldReplies(TestHttpServer &server, int held = INT_MAX)
    {
        server.setHandler([this, held](int fd, const TestHttpServer::Request &request) {
            std::unique_lock lock(m_mutex);
            if (m_seen++ < held)
                m_released.wait_for(lock, std::chrono::seconds(60), [this] { return m_open; });
            lock.unlock();
            TestHttpServer::writeAll(fd,
                                     "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(request.target.size())
                                         + "\r\nConnection: close\r\n\r\n" + request.target);
        });
    }

    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_released.notify_all();
    }

    // Holds the requests to come again, as many as were held at first.
    void hold()
    {
        const std::lock_guard lock(m_mutex);
        m_open = false;
        m_seen = 0;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    int m_seen = 0;
    bool m_open = false;
};
