#include "WakePipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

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
