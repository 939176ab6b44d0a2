#pragma once

#include "net/TcpListener.h"
#include "net/WakePipe.h"

#include <cstdint>
#include <thread>

// The library's example sketch as a board on 127.0.0.1 (a port the system
// picks): variables temperature 24 and humidity 40, a function led, in a
// thread of its own, for pictures of pages with something in them.
class CannedBoard
{
public:
    CannedBoard();
    ~CannedBoard();

    std::uint16_t port() const { return m_listener.port(); }

private:
    void serve();

    TcpListener m_listener;
    WakePipe m_stop;
    std::thread m_thread;
};
