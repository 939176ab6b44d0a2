/*
 * Answers connections one after another on a background thread with a response built once in the
 * constructor. serve() loops over accepted connections and hands each to answer(), until the
 * destructor wakes it through m_wake and joins the thread. The served count is atomic because it
 * is read from outside that thread.
 */
#include "bench/common/LocalServer.h"

#include "net/Readiness.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

using namespace std::chrono_literals;

LocalServer::LocalServer(const QByteArray &body)
    : m_response("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(body.size())
                 + "\r\nConnection: close\r\n\r\n" + body)
    , m_listener(TcpListener::loopback(TcpListener::Loopback::V4, 64))
{
    // Started in the body, once the members that serve() uses are constructed.
    m_thread = std::thread([this] { serve(); });
}

LocalServer::~LocalServer()
{
    // The wake has to come before the join, as serve() returns only on Woken; a connection already
    // being answered is finished first.
    m_wake.wake();
    m_thread.join();
}

QByteArray LocalServer::baseUrl() const
{
    return "http://127.0.0.1:" + QByteArray::number(port());
}

void LocalServer::serve()
{
    for (;;) {
        auto taken = m_listener.accept(1s, m_wake.readFd());
        using Outcome = TcpListener::Accepted::Outcome;
        if (taken.outcome == Outcome::Woken)
            return;
        if (taken.outcome != Outcome::Connection)
            continue;
        answer(taken.fd.get());
        ++m_served;
    }
}

void LocalServer::answer(int fd)
{
    // Read up to the end of the request head; the client sends nothing after it.
    QByteArray head;
    char chunk[4096];
    // The blank line may arrive split over two reads, so the search covers all bytes so far.
    while (!head.contains("\r\n\r\n")) {
        if (waitFor(fd, POLLIN, 5s) != Readiness::Ready)
            return;
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return;
        head.append(chunk, n);
    }
    for (qsizetype sent = 0; sent < m_response.size();) {
        // A send may take only part of the response, hence the offset; MSG_NOSIGNAL turns a
        // vanished client into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, m_response.constData() + sent, size_t(m_response.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += n;
    }
    // Half-close and wait for the client's close, so ours ends with a FIN, not a reset.
    ::shutdown(fd, SHUT_WR);
    while (waitFor(fd, POLLIN, 2s) == Readiness::Ready && ::recv(fd, chunk, sizeof chunk, 0) > 0) { }
}
