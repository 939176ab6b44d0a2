#pragma once

#include "net/TcpListener.h"
#include "tools/board/BoardState.h"
#include "tools/board/LogWriter.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

// The thin socket side of the simulator: one poll loop serves up to
// kMaxConnections connections side by side, one request each, answered by a
// BoardState, so that no client can hold up another.
class BoardServer
{
public:
    // Past this many open connections a new one takes the place of an idle
    // one (answered and only being let go), the longest idle first, or
    // failing that of the one longest waiting for its first byte, once that
    // one has been quiet kQuietEnough. Those owed an answer are never
    // dropped for a newcomer.
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr auto kQuietEnough = std::chrono::milliseconds(10);
    // Connections the system holds for us meanwhile; it may allow fewer
    // (net.core.somaxconn on Linux).
    static constexpr int kBacklog = 1024;
    // How often a drifting variable takes its step.
    static constexpr auto kDriftStep = std::chrono::seconds(1);

    // Binds and listens; on failure returns nothing and says why in `error`.
    static std::optional<BoardServer> listen(const std::string &address, int port, std::string &error);

    std::string boundAddress() const { return m_listener.address(); } // "127.0.0.1:8080", "[::1]:8080"

    // Serves connections until a fatal socket error; logs one line per request.
    int run(BoardState &state, LogWriter &log);

private:
    explicit BoardServer(TcpListener listener)
        : m_listener(std::move(listener))
    { }

    TcpListener m_listener;
};
