#pragma once

#include "net/UniqueFd.h"

// Ends another thread's waits at once: it polls readFd() beside its own
// descriptors, and wake() makes that readable for good.
class WakePipe
{
public:
    WakePipe(); // throws std::system_error when no pipe can be had
    WakePipe(const WakePipe &) = delete;
    WakePipe &operator=(const WakePipe &) = delete;

    int readFd() const { return m_read.get(); }
    void wake() const;

private:
    UniqueFd m_read;
    UniqueFd m_write;
};
