#include "Readiness.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>

Readiness waitFor(int fd, short events, std::chrono::milliseconds limit, int wakeFd)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::max(limit, std::chrono::milliseconds::zero());
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int ms = int(std::clamp<long long>(left.count(), 0, 1 << 30));
        pollfd fds[2] = {{fd, events, 0}, {wakeFd, POLLIN, 0}}; // poll skips a negative fd
        const int n = ::poll(fds, 2, ms);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Readiness::Failed;
        if (fds[1].revents)
            return Readiness::Woken;
        if (fds[0].revents)
            return Readiness::Ready;
        if (ms == 0)
            return Readiness::TimedOut;
    }
}
