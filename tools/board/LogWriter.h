#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

// Writes the log from a thread of its own, so that an output that does not
// take it (a pipe nobody reads, a terminal on hold) never holds up serving.
// Lines wait in a buffer of `capacity` bytes; one that does not fit is
// dropped and counted, and "N log lines dropped" is written where it went,
// as soon as the output takes lines again.
class LogWriter
{
public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    explicit LogWriter(std::FILE *out, std::size_t capacity = kCapacity);
    // Gives the output a second to take what is still waiting, then leaves
    // the thread to the end of the process.
    ~LogWriter();
    LogWriter(const LogWriter &) = delete;
    LogWriter &operator=(const LogWriter &) = delete;

    // One line, without its line end. Never waits for the output.
    void write(const std::string &line);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
