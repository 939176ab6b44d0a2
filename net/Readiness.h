#pragma once

#include <chrono>

// What a bounded wait on one descriptor came to.
enum class Readiness {
    Ready, // the events asked for (or an error or hang-up on the descriptor)
    TimedOut,
    Woken,  // the wake descriptor became readable first
    Failed, // poll itself failed; errno says why
};

// Waits at most `limit` for `events` on `fd`, or until `wakeFd` (when not -1)
// becomes readable. A signal does not cut the wait short.
Readiness waitFor(int fd, short events, std::chrono::milliseconds limit, int wakeFd = -1);
