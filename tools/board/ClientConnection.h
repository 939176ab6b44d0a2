#pragma once

#include "net/UniqueFd.h"

#include <chrono>
#include <cstddef>
#include <string>

// One accepted connection as the poll loop drives it: read the request
// head, send the answer, end our side and drop what still comes. Never
// blocks, and every phase has a deadline, so a client that stalls, floods
// or vanishes costs the board a few seconds of one slot, never the others.
class ClientConnection
{
public:
    using Clock = std::chrono::steady_clock;

    // A request head longer than this is refused; no board has room for more.
    static constexpr std::size_t kMaxHead = 8192;

    enum class Phase {
        Reading,   // until the blank line, kMaxHead bytes, end of stream or the deadline
        Answering, // the head is in: waiting for answer()
        Sending,
        Draining,
        Done,
    };

    ClientConnection(UniqueFd fd, Clock::time_point now);

    int fd() const { return m_fd.get(); }
    Phase phase() const { return m_phase; }
    short events() const; // for poll, in the current phase
    Clock::time_point deadline() const { return m_deadline; }
    const std::string &head() const { return m_data; } // what was read, once Answering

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
    Clock::time_point m_deadline;
    std::string m_data; // the head while reading, the response while sending
    std::size_t m_done = 0; // bytes sent, or dropped while draining
};
