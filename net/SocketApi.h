#pragma once

// The few socket calls that differ between POSIX and Windows Sockets. A
// Windows socket is a handle rather than a descriptor, but it fits an int as
// every handle does, so the helpers pass ints on both systems.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cerrno>

namespace net {

#ifdef _WIN32
#ifndef SHUT_WR
#define SHUT_RD SD_RECEIVE
#define SHUT_WR SD_SEND
#define SHUT_RDWR SD_BOTH
#endif

// Windows raises no signal for a peer that has gone.
inline constexpr int kNoSigPipe = 0;
// Windows has no per-call non-blocking flag: a socket that must not block
// is made so (setNonBlocking), and its calls pass this.
inline constexpr int kDontWait = 0;

// Windows Sockets, started once for the whole process at the first use.
inline bool started()
{
    static const bool ok = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ok;
}

inline int closeSocket(int fd)
{
    return ::closesocket(SOCKET(fd));
}

inline int poll(pollfd *fds, unsigned count, int ms)
{
    return ::WSAPoll(fds, count, ms);
}

// The errno value that stands for the last socket call's failure.
inline int lastError()
{
    switch (WSAGetLastError()) {
    case WSAEINTR: return EINTR;
    case WSAEWOULDBLOCK: return EWOULDBLOCK;
    case WSAECONNRESET: return ECONNRESET;
    case WSAECONNREFUSED: return ECONNREFUSED;
    case WSAEADDRINUSE: return EADDRINUSE;
    case WSAEADDRNOTAVAIL: return EADDRNOTAVAIL;
    case WSAEINVAL: return EINVAL;
    case WSAEMFILE: return EMFILE;
    case WSAENOBUFS: return ENOBUFS;
    default: return EIO;
    }
}

inline bool setNonBlocking(int fd, bool on)
{
    u_long value = on ? 1 : 0;
    return ::ioctlsocket(SOCKET(fd), FIONBIO, &value) == 0;
}
#else
inline constexpr int kNoSigPipe = MSG_NOSIGNAL;
inline constexpr int kDontWait = MSG_DONTWAIT;

inline bool started()
{
    return true;
}

inline int closeSocket(int fd)
{
    return ::close(fd);
}

inline int poll(pollfd *fds, unsigned count, int ms)
{
    return ::poll(fds, nfds_t(count), ms);
}

inline int lastError()
{
    return errno;
}
#endif

// One entry of a poll list; a negative fd is skipped.
inline pollfd pollEntry(int fd, short events)
{
    pollfd entry {};
    entry.fd = decltype(entry.fd)(fd);
    entry.events = events;
    return entry;
}

} // namespace net
