#pragma once

#include "UniqueFd.h"

#include <cstddef>
#include <string>

// One accepted connection, with every wait bounded: a client that stalls,
// floods or vanishes costs the board a few seconds at most, never the process.
class ClientConnection
{
public:
    // A request head longer than this is refused; no board has room for more.
    static constexpr std::size_t kMaxHead = 8192;

    explicit ClientConnection(UniqueFd fd) : m_fd(std::move(fd)) {}

    // Up to the blank line that ends the head, kMaxHead bytes, end of stream
    // or a time-out, whichever comes first.
    std::string readHead();
    void sendAll(const std::string &data);
    // Ends our side and drops what the client still sends, for a moment.
    void finish();

private:
    UniqueFd m_fd;
};
