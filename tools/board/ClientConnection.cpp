#include "ClientConnection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

// A client that sends nothing complete in this time has what it sent judged as is.
constexpr auto kIoTime = std::chrono::seconds(2);
// Closing with unread input makes the kernel reset the connection, which can
// destroy the reply before the client has read it; so read and drop the rest
// (up to this long and this much) first.
constexpr auto kDrainTime = std::chrono::milliseconds(500);
constexpr std::size_t kMaxDrain = 1 << 20;

bool waitFor(int fd, short events, Clock::time_point deadline)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int n = ::poll(&p, 1, int(std::max<long long>(left.count(), 0)));
        if (n < 0 && errno == EINTR)
            continue;
        return n > 0;
    }
}

bool retry(long n)
{
    return n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK);
}

bool headEnded(const std::string &data)
{
    return data.find("\n\r\n") != data.npos || data.find("\n\n") != data.npos;
}

} // namespace

std::string ClientConnection::readHead()
{
    std::string data;
    const auto deadline = Clock::now() + kIoTime;
    char buffer[2048];
    while (data.size() < kMaxHead && !headEnded(data) && waitFor(m_fd.get(), POLLIN, deadline)) {
        const auto want = std::min(sizeof buffer, kMaxHead - data.size());
        const auto n = ::recv(m_fd.get(), buffer, want, MSG_DONTWAIT);
        if (retry(n))
            continue;
        if (n <= 0)
            break;
        data.append(buffer, std::size_t(n));
    }
    return data;
}

void ClientConnection::sendAll(const std::string &data)
{
    const auto deadline = Clock::now() + kIoTime;
    std::size_t sent = 0;
    while (sent < data.size() && waitFor(m_fd.get(), POLLOUT, deadline)) {
        // MSG_NOSIGNAL: a client that has gone away must not take the process with it.
        const auto n = ::send(m_fd.get(), data.data() + sent, data.size() - sent,
                              MSG_NOSIGNAL | MSG_DONTWAIT);
        if (retry(n))
            continue;
        if (n <= 0)
            return;
        sent += std::size_t(n);
    }
}

void ClientConnection::finish()
{
    ::shutdown(m_fd.get(), SHUT_WR);
    const auto deadline = Clock::now() + kDrainTime;
    char buffer[4096];
    std::size_t dropped = 0;
    while (dropped < kMaxDrain && waitFor(m_fd.get(), POLLIN, deadline)) {
        const auto n = ::recv(m_fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (retry(n))
            continue;
        if (n <= 0)
            return;
        dropped += std::size_t(n);
    }
}
