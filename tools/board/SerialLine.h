#pragma once

#include "net/UniqueFd.h"
#include "tools/board/BoardState.h"
#include "tools/board/LogWriter.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// The simulator on a serial line: a pseudo-terminal whose other end a client
// opens as it would a board's port. It reads as the library's serial loop
// does: while bytes are waiting, one byte a millisecond, and answers as soon
// as none are left, so a command must come in one write with its CR. The
// reply is the body alone, no HTTP head, sent in chunks of 25 bytes 1 ms
// apart. POSIX only: elsewhere open() says there is no pseudo-terminal.
class SerialLine
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr auto kPerByte = std::chrono::milliseconds(1);
    static constexpr std::size_t kChunk = 25;
    static constexpr auto kChunkGap = std::chrono::milliseconds(1);
    // The library reads without limit; at a millisecond a byte this is over a minute.
    static constexpr std::size_t kMaxInput = 64 * 1024;
    // A reply nobody takes in this time is given up.
    static constexpr auto kSendTime = std::chrono::seconds(2);

    // Opens a pseudo-terminal in raw mode; on failure returns nothing and says why.
    static std::optional<SerialLine> open(std::string &error);

    const std::string &path() const { return m_path; } // "/dev/pts/3"

    // Answers commands until the line fails; logs one line per command.
    int run(BoardState &state, LogWriter &log);

private:
    SerialLine(UniqueFd master, UniqueFd slave, std::string path)
        : m_master(std::move(master))
        , m_slave(std::move(slave))
        , m_path(std::move(path))
    { }

    // Waits up to `until` for a byte; false on time-out. Sets `failed` when the line is gone.
    bool waitReadable(Clock::time_point until, bool &failed) const;
    void send(const std::string &reply) const;

    UniqueFd m_master;
    UniqueFd m_slave; // held open, so that the line stays up between clients
    std::string m_path;
};
