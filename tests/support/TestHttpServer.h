#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <chrono>
#include <functional>
#include <memory>

// An HTTP/1.x server on 127.0.0.1 (port chosen by the OS) in a thread of its
// own, so that the GUI thread may block in a request. Records every request
// and answers as it is told.
class TestHttpServer
{
public:
    struct Request {
        QByteArray raw; // request line and headers, as received
        QByteArray method;
        QByteArray target;                               // the request-target, exactly as on the wire
        QList<QPair<QByteArray, QByteArray>> headers;    // in order, names as sent
        QByteArray header(const QByteArray &name) const; // case-insensitive; first match
        bool hasHeader(const QByteArray &name) const;
        QByteArray version; // "HTTP/1.1"; empty when the request line had none
    };

    enum class Behaviour {
        Reply,              // status + body, Content-Length, Connection: close
        NeverAnswer,        // accept, read the request, send nothing
        HeadersThenSilence, // status line and headers (Content-Length of the body), then nothing
        ShortBody,          // Content-Length = body size + 100, send the body, close
        ResetMidBody,       // send half the body then reset the connection (SO_LINGER 0)
        RedirectLoop,       // 302 to the same target, forever
        HugeHeader,         // a 1 MiB header line, then the body
        Drip,               // the body one byte every dripInterval
    };

    TestHttpServer();
    // On `address` (127.0.0.2, or 0.0.0.0 for every address of a namespace
    // that has only loopback) and `port` (0: the OS picks).
    explicit TestHttpServer(const QByteArray &address, quint16 port = 0);
    ~TestHttpServer();

    quint16 port() const;
    QByteArray baseUrl() const; // "http://127.0.0.1:<port>", or the address it was given

    void setReply(int status, QByteArray body); // default 200, "ok"
    void setBehaviour(Behaviour b);
    void setDripInterval(std::chrono::milliseconds interval); // default 1 s
    // Full control: the handler writes the whole response to the socket fd,
    // in the connection's own thread; the server closes fd when it returns.
    // Overrides the behaviour while set; an empty function gives it back.
    void setHandler(std::function<void(int fd, const Request &)> handler);
    // For handlers: sends all of data without raising SIGPIPE; false once the
    // peer is gone.
    static bool writeAll(int fd, const QByteArray &data);
    // For handlers: writes `piece` again and again, `every` apart, until the
    // peer hangs up.
    static void repeatUntilClosed(int fd, const QByteArray &piece,
                                  std::chrono::milliseconds every = std::chrono::milliseconds(0));
    // For handlers: reads and drops what the peer sends until it hangs up, or
    // `limit` passes.
    static void readUntilClosed(int fd, std::chrono::milliseconds limit = std::chrono::seconds(30));
    // A port on 127.0.0.1 that nothing listens on.
    static quint16 closedPort();

    QList<Request> requests() const;
    int requestCount() const;
    Request lastRequest() const;
    void clear(); // forgets the recorded requests, keeps the behaviour
    // Blocks the calling thread until `count` requests are recorded in all.
    bool waitForRequests(int count, std::chrono::milliseconds timeout);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
