#pragma once

#include "BoardState.h"
#include "ClientConnection.h"
#include "UniqueFd.h"

#include <cstdio>
#include <optional>
#include <string>

// The thin socket side of the simulator: one connection at a time, one
// request per connection, answered by a BoardState. Like the board it
// imitates, it serves clients strictly one after another.
class BoardServer
{
public:
    // Binds and listens; on failure returns nothing and says why in `error`.
    static std::optional<BoardServer> listen(const std::string &address, int port,
                                             std::string &error);

    std::string boundAddress() const; // "127.0.0.1:8080", "[::1]:8080"

    // Serves connections until a fatal socket error; logs one line per request.
    int run(BoardState &state, std::FILE *log);

private:
    explicit BoardServer(UniqueFd listener) : m_listener(std::move(listener)) {}

    void serve(ClientConnection client, BoardState &state, std::FILE *log);

    UniqueFd m_listener;
};
