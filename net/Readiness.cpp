/*
 * Polls one descriptor and an optional wake descriptor against a fixed deadline, working out the
 * time left anew on each round.
 */
#include "net/Readiness.h"

#include "net/SocketApi.h"

#include <algorithm>
#include <cerrno>

Readiness waitFor(int fd, short events, std::chrono::milliseconds limit, int wakeFd)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::max(limit, std::chrono::milliseconds::zero());
    for (;;) {
        // Rounded up: 0.4 ms left polls for 1 ms, where 0 would end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int ms = int(std::clamp<long long>(left.count(), 0, 1 << 30));
        // Only the descriptors there are: Windows takes no negative one.
        pollfd fds[2] = {net::pollEntry(fd, events), net::pollEntry(wakeFd, POLLIN)};
        const int n = net::poll(fds, wakeFd < 0 ? 1 : 2, ms);
        if (n < 0 && net::lastError() == EINTR)
            continue;
        if (n < 0)
            return Readiness::Failed;
        // Looked at first, so a wake wins when both are ready. Without a wakeFd this entry is not
        // polled and stays zero.
        if (fds[1].revents)
            return Readiness::Woken;
        if (fds[0].revents)
            return Readiness::Ready;
        if (ms == 0)
            return Readiness::TimedOut;
    }
}
