#pragma once

#include "net/UniqueFd.h"

#include <chrono>
#include <cstdint>
#include <string>

// A listening TCP socket. Non-blocking, so that taking a connection that
// was reset between the wait and the accept returns instead of hanging.
class TcpListener
{
public:
    enum class Loopback { V4, V6 }; // 127.0.0.1, ::1

    struct Accepted {
        enum class Outcome { Connection, TimedOut, Woken, Failed };
        Outcome outcome = Outcome::Failed;
        UniqueFd fd;   // the connection: close-on-exec, blocking
        int error = 0; // errno when Failed
    };

    TcpListener() = default;

    // Binds `address` (a numeric address or a name, as getaddrinfo takes it;
    // the first of its addresses that binds wins) and `port` (0: any free
    // port) and listens. On failure the listener is invalid and `error` says
    // why in a line fit for the user.
    static TcpListener open(const std::string &address, std::uint16_t port, std::string &error, int backlog = 128);
    // On a loopback address and a port the system picks; throws
    // std::system_error when that cannot be had.
    static TcpListener loopback(Loopback family = Loopback::V4, int backlog = 128);

    bool valid() const { return m_fd.valid(); }
    int fd() const { return m_fd.get(); }
    std::uint16_t port() const { return m_port; }
    std::string address() const; // "127.0.0.1:8080", "[::1]:8080"

    // Waits at most `limit` (0: only looks) for a connection, or until
    // `wakeFd` (when not -1) becomes readable, and takes it. The connection
    // does not inherit the listener's O_NONBLOCK; whoever wants it not to
    // block passes MSG_DONTWAIT.
    Accepted accept(std::chrono::milliseconds limit, int wakeFd = -1) const;

    // A port on the loopback address that nothing listens on: bound, then
    // closed again.
    static std::uint16_t closedPort(Loopback family = Loopback::V4);
    // A blocking client connection to `port` on the loopback address, as
    // tests and benchmarks reach a server here; invalid when refused, with
    // the error left in errno (on Windows, in net::lastError()).
    static UniqueFd connectLoopback(std::uint16_t port, Loopback family = Loopback::V4);

private:
    TcpListener(UniqueFd fd, std::uint16_t port)
        : m_fd(std::move(fd))
        , m_port(port)
    { }

    UniqueFd m_fd;
    std::uint16_t m_port = 0;
};
