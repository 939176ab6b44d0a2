#pragma once

#include "net/TcpListener.h"
#include "net/WakePipe.h"

#include <QByteArray>

#include <atomic>
#include <thread>

// An HTTP/1.1 server on 127.0.0.1 (port chosen by the OS) with one canned
// answer, served from a thread of its own so the GUI thread may block in a
// request. Leaner than the test server on purpose: one connection at a time,
// nothing recorded, the response built once, so that neither its memory nor
// its threads show up in the figures.
class LocalServer
{
public:
    explicit LocalServer(const QByteArray &body);
    ~LocalServer();
    LocalServer(const LocalServer &) = delete;
    LocalServer &operator=(const LocalServer &) = delete;

    quint16 port() const { return m_listener.port(); }
    QByteArray baseUrl() const; // "http://127.0.0.1:<port>"
    long served() const { return m_served; }

private:
    void serve();
    void answer(int fd);

    QByteArray m_response;
    TcpListener m_listener;
    WakePipe m_wake;
    std::atomic<long> m_served {0};
    std::thread m_thread;
};
