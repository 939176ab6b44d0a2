#include "tools/board/ClientConnection.h"

#include "net/SocketApi.h"

#include <algorithm>
#include <cerrno>

namespace {

// A client that sends nothing in this time is let go unanswered; one that
// takes longer to read our answer gets no more of it.
constexpr auto kIoTime = std::chrono::seconds(2);
// Closing with unread input makes the kernel reset the connection, which can
// destroy the reply before the client has read it; so read and drop the rest
// (up to this long and this much) first.
constexpr auto kDrainTime = std::chrono::milliseconds(500);
constexpr std::size_t kMaxDrain = 1 << 20;

bool wouldBlock(long n)
{
    const int error = net::lastError();
    return n < 0 && (error == EINTR || error == EAGAIN || error == EWOULDBLOCK);
}

} // namespace

ClientConnection::ClientConnection(UniqueFd fd, Clock::time_point now)
    : m_fd(std::move(fd))
    , m_since(now)
    , m_deadline(now + kIoTime)
{
#ifdef _WIN32
    net::setNonBlocking(m_fd.get(), true); // net::kDontWait is no flag there
#endif
}

short ClientConnection::events() const
{
    switch (m_phase) {
    case Phase::Reading:
    case Phase::Draining: return POLLIN;
    case Phase::Sending: return POLLOUT;
    case Phase::Answering:
    case Phase::Done: break;
    }
    return 0;
}

ClientConnection::Clock::time_point ClientConnection::quietSince() const
{
    return m_phase == Phase::Reading || m_phase == Phase::Draining ? m_since : Clock::time_point::max();
}

void ClientConnection::advance(short revents, Clock::time_point now)
{
    const bool late = now >= m_deadline;
    switch (m_phase) {
    case Phase::Reading:
        if (revents)
            read();
        // One that said nothing at all asked nothing.
        if (m_phase == Phase::Reading && late)
            m_phase = Phase::Done;
        return;
    case Phase::Sending:
        if (revents)
            send(now);
        if (m_phase == Phase::Sending && late)
            m_phase = Phase::Done;
        return;
    case Phase::Draining:
        if (revents)
            drain();
        if (late)
            m_phase = Phase::Done;
        return;
    case Phase::Answering:
    case Phase::Done: return;
    }
}

void ClientConnection::answer(std::string response, Clock::time_point now)
{
    m_data = std::move(response);
    m_done = 0;
    m_phase = Phase::Sending;
    m_deadline = now + kIoTime;
    send(now); // most answers fit in the socket buffer at once
}

void ClientConnection::read()
{
    // Until the receive queue is empty, as the library reads: it never waits
    // for the rest of a line or of the head.
    bool ended = false;
    while (m_data.size() < kMaxInput) {
        const std::size_t had = m_data.size();
        m_data.resize(std::min(had + 16384, kMaxInput));
        const auto n = ::recv(m_fd.get(), m_data.data() + had, m_data.size() - had, net::kDontWait);
        const int error = n < 0 ? net::lastError() : 0;
        m_data.resize(had + (n > 0 ? std::size_t(n) : 0));
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK)
            break;
        if (n <= 0) {
            ended = true; // closed or reset: what came is all that comes
            break;
        }
    }
    if (!m_data.empty())
        m_phase = Phase::Answering;
    else if (ended)
        m_phase = Phase::Done;
}

void ClientConnection::send(Clock::time_point now)
{
    while (m_done < m_data.size()) {
        // MSG_NOSIGNAL: a client that has gone away must not take the process with it.
        const auto n
            = ::send(m_fd.get(), m_data.data() + m_done, m_data.size() - m_done, net::kNoSigPipe | net::kDontWait);
        if (wouldBlock(n))
            return;
        if (n <= 0) {
            m_phase = Phase::Done;
            return;
        }
        m_done += std::size_t(n);
    }
    // Our side ends here: the body is whatever came before the close.
    ::shutdown(m_fd.get(), SHUT_WR);
    m_data.clear();
    m_done = 0;
    m_phase = Phase::Draining;
    m_since = now;
    m_deadline = now + kDrainTime;
}

void ClientConnection::drain()
{
    char buffer[4096];
    while (m_done < kMaxDrain) {
        const auto n = ::recv(m_fd.get(), buffer, sizeof buffer, net::kDontWait);
        if (wouldBlock(n))
            return;
        if (n <= 0)
            break;
        m_done += std::size_t(n);
    }
    m_phase = Phase::Done;
}
