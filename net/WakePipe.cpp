#include "net/WakePipe.h"

#include "net/SocketApi.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <system_error>

#ifdef _WIN32
// Windows waits on sockets only, so the pipe is a datagram socket on
// loopback that sends to itself; the write end is the same socket.
WakePipe::WakePipe()
{
    if (!net::started())
        throw std::system_error(EIO, std::generic_category(), "WSAStartup");
    m_read.reset(int(::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)));
    sockaddr_in self {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof self;
    if (!m_read || ::bind(SOCKET(m_read.get()), reinterpret_cast<sockaddr *>(&self), size) != 0
        || ::getsockname(SOCKET(m_read.get()), reinterpret_cast<sockaddr *>(&self), &size) != 0
        || ::connect(SOCKET(m_read.get()), reinterpret_cast<sockaddr *>(&self), size) != 0
        || !net::setNonBlocking(m_read.get(), true))
        throw std::system_error(net::lastError(), std::generic_category(), "wake socket");
}

void WakePipe::wake() const
{
    const char byte = 0;
    ::send(SOCKET(m_read.get()), &byte, 1, 0);
}
#else
WakePipe::WakePipe()
{
    int ends[2];
    // Non-blocking: a second wake() must not hang on a full pipe.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) < 0)
        throw std::system_error(errno, std::generic_category(), "pipe2");
    m_read.reset(ends[0]);
    m_write.reset(ends[1]);
}

void WakePipe::wake() const
{
    const char byte = 0;
    // Nothing ever reads the byte, so one is enough and a full pipe is as good.
    [[maybe_unused]] const ssize_t n = ::write(m_write.get(), &byte, 1);
}
#endif
