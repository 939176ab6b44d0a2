#pragma once

#include "net/SocketApi.h"

#include <utility>

// Owns one file descriptor and closes it when it goes. Move-only.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept
        : m_fd(fd)
    { }
    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(other.release())
    { }
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(m_fd, -1); }
    // Closes the one held (never retried: on Linux the descriptor is gone
    // even when close reports EINTR) and takes `fd`.
    void reset(int fd = -1) noexcept
    {
        if (m_fd >= 0)
            net::closeSocket(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};
