#pragma once

#include "tools/board/BoardState.h"
#include "net/TcpListener.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

// The thin socket side of the simulator: one poll loop serves up to
// kMaxConnections connections side by side, one request each, answered by a
// BoardState, so that no client can hold up another.
class BoardServer
{
public:
    // Past this many open connections the board takes no new one until one
    // ends; the others wait in the system's queue. Every connection ends
    // within a few seconds, however its client behaves.
    static constexpr std::size_t kMaxConnections = 64;

    // Binds and listens; on failure returns nothing and says why in `error`.
    static std::optional<BoardServer> listen(const std::string &address, int port,
                                             std::string &error);

    std::string boundAddress() const { return m_listener.address(); } // "127.0.0.1:8080", "[::1]:8080"

    // Serves connections until a fatal socket error; logs one line per request.
    int run(BoardState &state, std::FILE *log);

private:
    explicit BoardServer(TcpListener listener) : m_listener(std::move(listener)) {}

    TcpListener m_listener;
};
