/*
 * Opens listening TCP sockets, takes connections from them after a bounded wait, and makes
 * loopback client sockets. open() resolves, binds and listens; loopback() calls it with port 0 and
 * turns its error text into an exception. The port is read back from the bound socket, so asking
 * for port 0 still yields the real number. accept() waits through waitFor() and then makes a
 * single accept call on the non-blocking listener, so a connection that vanished in between counts
 * as a timeout.
 */
#include "net/TcpListener.h"

#include "net/Readiness.h"
#include "net/SocketApi.h"

#ifndef _WIN32
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#endif

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

// Asks the system which port the socket got, since after a bind to port 0 the caller has no number
// of its own. Returns 0 on failure. The port is stored in network byte order: the bytes 1F 90 come
// back as 8080.
std::uint16_t boundPort(int fd)
{
    sockaddr_storage addr {};
    socklen_t size = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &size) < 0)
        return 0;
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(addr).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in &>(addr).sin_port);
}

const char *loopbackName(TcpListener::Loopback family)
{
    return family == TcpListener::Loopback::V6 ? "::1" : "127.0.0.1";
}

// A stream socket that is not inherited by child processes; non-blocking
// when asked.
int streamSocket(int family, int protocol, bool nonBlocking)
{
#ifdef _WIN32
    if (!net::started())
        return -1;
    // Owned here until it is set up, so a failed mode change closes it; release() then passes
    // ownership to the caller.
    UniqueFd fd(int(::socket(family, SOCK_STREAM, protocol)));
    if (fd.valid() && nonBlocking && !net::setNonBlocking(fd.get(), true))
        return -1;
    return fd.release();
#else
    return ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), protocol);
#endif
}

// Fills `addr` and returns the size of the structure used rather than of the storage, as bind and
// connect expect. The storage must come in zeroed, because the remaining fields are not written.
socklen_t loopbackAddress(TcpListener::Loopback family, std::uint16_t port, sockaddr_storage &addr)
{
    if (family == TcpListener::Loopback::V6) {
        auto &v6 = reinterpret_cast<sockaddr_in6 &>(addr);
        v6.sin6_family = AF_INET6;
        v6.sin6_addr = in6addr_loopback;
        v6.sin6_port = htons(port);
        return sizeof v6;
    }
    auto &v4 = reinterpret_cast<sockaddr_in &>(addr);
    v4.sin_family = AF_INET;
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    v4.sin_port = htons(port);
    return sizeof v4;
}

} // namespace

TcpListener TcpListener::open(const std::string &address, std::uint16_t port, std::string &error, int backlog)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (const int rc = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found)) {
        error = "cannot use address " + address + ": " + ::gai_strerror(rc);
        return {};
    }
    // Each failed attempt overwrites this, so after several the caller sees the reason of the last
    // one.
    error = "no address to listen on";
    TcpListener listener;
    for (auto *ai = found; ai && !listener.valid(); ai = ai->ai_next) {
        UniqueFd fd(streamSocket(ai->ai_family, ai->ai_protocol, true));
#ifndef _WIN32
        // A restart must not wait for the last run's connections in TIME_WAIT.
        // (On Windows the option would let another program take the port.)
        const int on = 1;
        if (fd.valid())
            ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
#endif
        if (fd.valid() && ::bind(fd.get(), ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd.get(), backlog) == 0) {
            // Read before the move in the next statement, which leaves `fd` empty.
            const std::uint16_t bound = boundPort(fd.get());
            listener = TcpListener(std::move(fd), bound);
        } else {
            error = "cannot listen on " + address + " port " + std::to_string(port) + ": "
                + std::strerror(net::lastError());
        }
    }
    ::freeaddrinfo(found);
    // An earlier address may have failed before a later one bound; its message must not outlive
    // the success.
    if (listener.valid())
        error.clear();
    return listener;
}

TcpListener TcpListener::loopback(Loopback family, int backlog)
{
    std::string error;
    TcpListener listener = open(loopbackName(family), 0, error, backlog);
    // getaddrinfo reports through its return value and may leave errno at 0, which as an exception
    // code would mean success.
    if (!listener.valid())
        throw std::system_error(errno ? errno : EADDRNOTAVAIL, std::generic_category(), error);
    return listener;
}

std::string TcpListener::address() const
{
    sockaddr_storage addr {};
    socklen_t size = sizeof addr;
    // If getsockname fails these stand, and the result is "?:?".
    char host[NI_MAXHOST] = "?";
    char service[NI_MAXSERV] = "?";
    if (::getsockname(m_fd.get(), reinterpret_cast<sockaddr *>(&addr), &size) == 0)
        ::getnameinfo(reinterpret_cast<sockaddr *>(&addr), size, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV);
    // The brackets keep the colons of an IPv6 host apart from the one before the port.
    const std::string name = addr.ss_family == AF_INET6 ? "[" + std::string(host) + "]" : host;
    return name + ":" + service;
}

TcpListener::Accepted TcpListener::accept(std::chrono::milliseconds limit, int wakeFd) const
{
    Accepted taken;
    switch (waitFor(m_fd.get(), POLLIN, limit, wakeFd)) {
    case Readiness::TimedOut: taken.outcome = Accepted::Outcome::TimedOut; return taken;
    case Readiness::Woken: taken.outcome = Accepted::Outcome::Woken; return taken;
    // The outcome already starts as Failed, so only the error is filled in.
    case Readiness::Failed: taken.error = net::lastError(); return taken;
    case Readiness::Ready: break;
    }
#ifdef _WIN32
    // A Windows connection takes the listener's non-blocking mode: undo it.
    taken.fd.reset(int(::accept(m_fd.get(), nullptr, nullptr)));
    if (taken.fd.valid() && !net::setNonBlocking(taken.fd.get(), false))
        taken.fd.reset();
#else
    taken.fd.reset(::accept4(m_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
#endif
    // Matters only when no connection was taken.
    const int error = net::lastError();
    if (taken.fd.valid()) {
        taken.outcome = Accepted::Outcome::Connection;
    } else if (error == EAGAIN || error == EWOULDBLOCK) {
        // Gone again before we took it (reset by its client, or taken by another thread).
        taken.outcome = Accepted::Outcome::TimedOut;
    } else {
        taken.error = error;
    }
    return taken;
}

std::uint16_t TcpListener::closedPort(Loopback family)
{
    // The system handed the port out and nobody listens on it now; nothing
    // stops another program from taking it next, which is as good as it gets.
    sockaddr_storage addr {};
    const socklen_t size = loopbackAddress(family, 0, addr);
    const UniqueFd fd(streamSocket(addr.ss_family, 0, false));
    if (!fd.valid() || ::bind(fd.get(), reinterpret_cast<sockaddr *>(&addr), size) < 0)
        return 0;
    // The number is read before `fd` closes the socket on return. listen is never called, so
    // connections to the port are refused.
    return boundPort(fd.get());
}

UniqueFd TcpListener::connectLoopback(std::uint16_t port, Loopback family)
{
    sockaddr_storage addr {};
    const socklen_t size = loopbackAddress(family, port, addr);
    UniqueFd fd(streamSocket(addr.ss_family, 0, false));
    if (fd.valid() && ::connect(fd.get(), reinterpret_cast<sockaddr *>(&addr), size) < 0) {
        const int error = errno; // closing must not lose why it was refused
        fd.reset();
        errno = error;
    }
    return fd;
}
