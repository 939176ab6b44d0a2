#pragma once

#include "net/UniqueFd.h"

#include <chrono>
#include <cstddef>
#include <string>

// One accepted connection as the poll loop drives it. As the library does,
// it reads what has arrived by the time the connection is readable, and no
// more: that is the request, answered at once. Then it sends the answer,
// ends its side and drops what still comes. Never blocks, and every phase
// has a deadline, so a client that stalls, floods or vanishes costs the
// board a few seconds of one slot, never the others.
class ClientConnection
{
public:
    using Clock = std::chrono::steady_clock;

    // The library reads without limit; the simulator stops here and answers
    // from what it has, so that no client can fill its memory.
    static constexpr std::size_t kMaxInput = 64 * 1024;

    enum class Phase {
        Reading,   // nothing has come yet
        Answering, // the request is in: waiting for answer()
        Sending,
        Draining,
        Done,
    };

    ClientConnection(UniqueFd fd, Clock::time_point now);

    int fd() const { return m_fd.get(); }
    Phase phase() const { return m_phase; }
    short events() const; // for poll, in the current phase
    Clock::time_point deadline() const { return m_deadline; }
    const std::string &request() const { return m_data; } // what was read, once Answering
    // Since when nothing has been asked of this connection and nothing is
    // owed to it (Reading or Draining); Clock::time_point::max() otherwise.
    Clock::time_point quietSince() const;
    // Answered, and only being let go.
    bool answered() const { return m_phase == Phase::Draining; }

    // Moves on after poll reported `revents` on fd(), or its deadline passed.
    void advance(short revents, Clock::time_point now);
    // Sends `response` and then closes our side.
    void answer(std::string response, Clock::time_point now);

private:
    void read();
    void send(Clock::time_point now);
    void drain();

    UniqueFd m_fd;
    Phase m_phase = Phase::Reading;
    Clock::time_point m_since;
    Clock::time_point m_deadline;
    std::string m_data;     // the request while reading, the response while sending
    std::size_t m_done = 0; // bytes sent, or dropped while draining
};
