#pragma once

// Clients that connect to a loopback port, say nothing, and connect again the
// moment they are let go: on a thread of their own for as long as the object
// lives. Shared by the simulator's tests and its benchmark. POSIX only.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

class IdleClients
{
public:
    IdleClients(std::uint16_t port, int count)
        : m_port(port)
        , m_fds(std::size_t(count), -1)
    {
        for (int &fd : m_fds)
            fd = connectQuietly();
        m_thread = std::thread([this] { run(); });
    }
    ~IdleClients()
    {
        m_stop = true;
        m_thread.join();
        for (const int fd : m_fds) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    IdleClients(const IdleClients &) = delete;
    IdleClients &operator=(const IdleClients &) = delete;

    // How often one of them was let go (or refused) and came back.
    long reconnects() const { return m_reconnects; }

private:
    // Without waiting for the handshake, so that a full queue holds up none of the others.
    int connectQuietly() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(m_port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A connect that fails shows in run()'s poll() as one that closed.
        if (fd >= 0)
            (void)::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr); // EINPROGRESS
        return fd;
    }

    void run()
    {
        std::vector<pollfd> polled(m_fds.size());
        while (!m_stop) {
            for (std::size_t i = 0; i < m_fds.size(); ++i) {
                if (m_fds[i] < 0)
                    m_fds[i] = connectQuietly(); // out of descriptors a moment ago
                polled[i] = {m_fds[i], POLLIN, 0};
            }
            if (::poll(polled.data(), polled.size(), 20) <= 0)
                continue;
            for (std::size_t i = 0; i < m_fds.size(); ++i) {
                // Readable only once closed or reset: nothing is ever sent to them.
                if (polled[i].revents == 0)
                    continue;
                ::close(m_fds[i]);
                m_fds[i] = connectQuietly();
                ++m_reconnects;
            }
        }
    }

    std::uint16_t m_port;
    std::vector<int> m_fds;
    std::atomic<bool> m_stop = false;
    std::atomic<long> m_reconnects = 0;
    std::thread m_thread;
};
