/*
 * Plays a board's serial port through a pseudo-terminal. open() makes the pair and asks for raw
 * mode; run() then loops on the master end, gathering one command, having the BoardState answer
 * it, logging it and sending the reply. waitReadable() serves both the drift timer and the pause
 * that ends a command, by deadlines on the steady clock. The master is non-blocking, so the
 * waiting is left to poll(). On Windows open() fails and the rest are stubs.
 */
#include "tools/board/SerialLine.h"

#include "tools/board/LogLine.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef _WIN32

std::optional<SerialLine> SerialLine::open(std::string &error)
{
    error = "no pseudo-terminal can be had on this system: --serial works on Linux only";
    return std::nullopt;
}

// open() hands out no object here, so this and the two below just let callers link.
int SerialLine::run(BoardState &, LogWriter &)
{
    return 1;
}

bool SerialLine::waitReadable(Clock::time_point, bool &failed) const
{
    failed = true;
    return false;
}

void SerialLine::send(const std::string &) const { }

#else

namespace {

int millisecondsUntil(SerialLine::Clock::time_point until)
{
    if (until == SerialLine::Clock::time_point::max())
        return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - SerialLine::Clock::now()).count();
    return int(std::clamp<long long>(left, 0, 60000));
}

} // namespace

std::optional<SerialLine> SerialLine::open(std::string &error)
{
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY));
    if (!master.valid() || ::grantpt(master.get()) < 0 || ::unlockpt(master.get()) < 0) {
        error = std::string("no pseudo-terminal can be had: ") + std::strerror(errno);
        return std::nullopt;
    }
    const char *name = ::ptsname(master.get()); // before any other thread runs
    UniqueFd slave(name ? ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1);
    if (!slave.valid()) {
        error = std::string("cannot open the pseudo-terminal's other end: ") + std::strerror(errno);
        return std::nullopt;
    }
    ::fcntl(master.get(), F_SETFD, FD_CLOEXEC);
    ::fcntl(master.get(), F_SETFL, ::fcntl(master.get(), F_GETFL) | O_NONBLOCK);
    // Raw, as a board's port is: no echo, no line editing, CR kept as it is.
    termios mode {};
    if (::tcgetattr(slave.get(), &mode) == 0) {
        ::cfmakeraw(&mode);
        ::cfsetspeed(&mode, B115200);
        ::tcsetattr(slave.get(), TCSANOW, &mode);
    }
    // ptsname() returns static storage that a later call may overwrite, hence the copy.
    std::string path = name;
    return SerialLine(std::move(master), std::move(slave), std::move(path));
}

bool SerialLine::waitReadable(Clock::time_point until, bool &failed) const
{
    for (;;) {
        pollfd p {m_master.get(), POLLIN, 0};
        const int n = ::poll(&p, 1, millisecondsUntil(until));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || (p.revents & (POLLERR | POLLNVAL))) {
            failed = true;
            return false;
        }
        if (n == 0 && Clock::now() < until)
            continue; // woken a little early by the rounding
        return n > 0;
    }
}

int SerialLine::run(BoardState &state, LogWriter &log)
{
    auto driftAt = state.drifts() ? Clock::now() + std::chrono::seconds(1) : Clock::time_point::max();
    std::string command;
    for (;;) {
        bool failed = false;
        const bool readable = waitReadable(driftAt, failed);
        if (failed)
            return 1;
        if (Clock::now() >= driftAt) {
            state.drift();
            // Counted from now, so seconds missed during a long command are not made up: 3000
            // bytes hold the loop for 3 s, and one drift step follows.
            driftAt = Clock::now() + std::chrono::seconds(1);
        }
        if (!readable)
            continue;

        // Bytes that come while the board is still reading those before
        // belong to the same command; once none are left, it answers.
        command.clear();
        // Moves on by 1 ms for each byte read. 10 bytes at 0 ms set it to 10, 5 more at 4 ms make
        // it 15; if nothing else has come by then, those 15 bytes are the command.
        auto until = Clock::now();
        while (command.size() < kMaxInput) {
            char buffer[4096];
            const auto n = ::read(m_master.get(), buffer, std::min(sizeof buffer, kMaxInput - command.size()));
            if (n > 0) {
                command.append(buffer, std::size_t(n));
                until += kPerByte * n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return 1;
            if (!waitReadable(until, failed))
                break;
        }
        if (failed)
            return 1;
        if (command.empty())
            continue;
        const std::string reply = state.answer(command);
        log.write(LogLine::ofCommand(command));
        send(reply);
    }
}

void SerialLine::send(const std::string &reply) const
{
    const auto deadline = Clock::now() + kSendTime;
    for (std::size_t done = 0; done < reply.size();) {
        // Chunk ends are multiples of 25 from the reply's start, so a write cut short at 10 is
        // followed by one of up to 15, with no gap between. A 60-byte reply goes as 25, 25 and 10,
        // with two gaps.
        const std::size_t end = std::min(reply.size(), (done / kChunk + 1) * kChunk);
        const auto n = ::write(m_master.get(), reply.data() + done, end - done);
        if (n > 0) {
            done += std::size_t(n);
            if (done % kChunk == 0 && done < reply.size())
                std::this_thread::sleep_for(kChunkGap);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        // Nobody reads the other end: wait a little for room, then give the rest up.
        pollfd p {m_master.get(), POLLOUT, 0};
        // The deadline is looked at when a write finds no room; a reply that keeps moving may take
        // longer.
        if (Clock::now() >= deadline || ::poll(&p, 1, millisecondsUntil(deadline)) <= 0)
            return;
    }
}

#endif
