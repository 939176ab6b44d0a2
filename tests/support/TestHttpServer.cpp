/*
 * Runs an HTTP server inside the test process, with one thread accepting connections and one
 * worker thread per connection. A worker reads one request head, records it, then answers through
 * the test's handler or, if none is set, with the scripted behaviour, and closes the connection.
 * Recorded requests, the script and the table of workers and open sockets are shared with the
 * test's thread under one mutex. Destruction raises a stop flag, wakes the waits, shuts the open
 * connections down and joins the threads.
 */
#include "tests/support/TestHttpServer.h"

#include "net/Readiness.h"
#include "net/SocketApi.h"
#include "net/TcpListener.h"
#include "net/WakePipe.h"

#ifndef _WIN32
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPollMs = 100; // how long any wait may go without looking at the stop flag
// 1048576 bytes. It bounds the request head read here and is also the length of the header value
// that HugeHeader sends.
constexpr qsizetype kMaxHead = 1 << 20;
// A marker that peerGone() tests for; adding it to the current time would overflow.
constexpr auto kForever = std::chrono::milliseconds::max();

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Any other status still gets some text, so the status line keeps its three parts.
    default: return "Status";
    }
}

// The head must end with the blank line, as readHead() delivers it: the last four bytes are cut
// off unseen.
TestHttpServer::Request parse(const QByteArray &head)
{
    TestHttpServer::Request r;
    r.raw = head;
    QList<QByteArray> lines = head.chopped(4).split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Split at the first and the last space, so that a target with a stray
    // space in it still comes out whole.
    const QByteArray &first = lines.first();
    // For "GET /a b HTTP/1.1" the spaces found are at 3 and 8, which gives the target "/a b". With
    // a single space both searches meet, so the rest of the line becomes the target and the
    // version stays empty.
    const qsizetype a = first.indexOf(' ');
    const qsizetype b = first.lastIndexOf(' ');
    r.method = first.left(a);
    if (a >= 0 && b > a) {
        r.target = first.mid(a + 1, b - a - 1);
        r.version = first.mid(b + 1);
    } else if (a >= 0) {
        r.target = first.mid(a + 1);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            r.headers.append({lines[i].left(colon), lines[i].mid(colon + 1).trimmed()});
    }
    return r;
}

} // namespace

// The first match wins. A missing header and one with an empty value both come back empty;
// hasHeader() tells them apart.
QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool TestHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

struct TestHttpServer::Impl {
    // Each worker takes a copy when it records its request, so a later change affects later
    // requests and not an answer already under way.
    struct Script {
        Behaviour behaviour = Behaviour::Reply;
        int status = 200;
        QByteArray body = "ok";
        std::chrono::milliseconds drip = 1s;
        std::function<void(int, const Request &)> handler;
    };

    TcpListener listener;
    QByteArray address;
    WakePipe wake; // woken once on stop; every wait watches it
    std::atomic<bool> stopping {false};
    std::thread acceptor;

    // Guards the members declared below it. The stop flag is atomic instead, because the waits
    // read it without the lock.
    mutable std::mutex mutex;
    std::condition_variable arrived;
    QList<Request> requests;
    Script script;
    // Keyed by a running id rather than by socket, since the system reuses socket numbers.
    std::map<int, std::thread> workers;
    std::vector<int> finished; // workers done but not yet joined
    std::set<int> openFds;
    int nextId = 0;

    // 1 when fd is ready, 0 on time-out, -1 once the server is stopping.
    int waitFor(int fd, short events, int ms) const
    {
        const Readiness r = ::waitFor(fd, events, std::chrono::milliseconds(ms), wake.readFd());
        // Stopping takes precedence over a ready socket, so a busy connection cannot keep a worker
        // going.
        if (stopping || r == Readiness::Woken || r == Readiness::Failed)
            return -1;
        return r == Readiness::Ready ? 1 : 0;
    }

    // True when the peer has gone (or the server stops) within `limit`.
    // Whatever the peer sends meanwhile is read and dropped.
    bool peerGone(int fd, std::chrono::milliseconds limit) const
    {
        const auto deadline = limit == kForever ? Clock::time_point::max() : Clock::now() + limit;
        char scratch[4096];
        while (Clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            // Waits in slices: a limit of 250 ms is spent as about 100, 100 and 50.
            const int r = waitFor(fd, POLLIN, int(std::clamp<qint64>(left.count(), 0, kPollMs)));
            if (r < 0)
                return true;
            if (r == 1) {
                const ssize_t n = ::recv(fd, scratch, sizeof scratch, 0);
                // Zero bytes means the peer has closed its side. An interrupted call or one with
                // nothing to read is tried again; other errors count as gone.
                if (n == 0 || (n < 0 && net::lastError() != EINTR && net::lastError() != EAGAIN))
                    return true;
            }
        }
        return false;
    }

    // Half-closes and lets the peer read to the end: closing with its unread
    // bytes still queued here would answer with a reset instead of a FIN.
    void finish(int fd) const
    {
        ::shutdown(fd, SHUT_WR);
        // The result does not matter: after two seconds the connection is closed either way.
        peerGone(fd, 2s);
    }

    bool readHead(int fd, QByteArray &head) const
    {
        QByteArray buf;
        char chunk[65536];
        // There is no time limit: a client that connects and says nothing is held until it hangs
        // up or the server stops. A head that outgrows the limit ends the loop, and the connection
        // is then closed unanswered and unrecorded.
        while (buf.size() <= kMaxHead) {
            const int r = waitFor(fd, POLLIN, kPollMs);
            if (r < 0)
                return false;
            if (r == 0)
                continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && net::lastError() == EINTR)
                continue;
            if (n <= 0)
                return false;
            // The blank line may be split between two reads, so the search backs up three bytes.
            // With 100 bytes held it starts at 97 and finds a "\n" that completes an earlier
            // "\r\n\r".
            const qsizetype from = std::max<qsizetype>(0, buf.size() - 3);
            buf.append(chunk, n);
            const qsizetype end = buf.indexOf("\r\n\r\n", from);
            if (end >= 0) {
                // What follows the blank line is left out, so a request body is not part of the
                // record.
                head = buf.left(end + 4);
                return true;
            }
        }
        return false;
    }

    // Runs without the lock, on the worker's own copy of the script. Returning hands the socket
    // back to serve(), which closes it.
    void answer(int fd, const Request &req, const Script &s) const
    {
        const QByteArray statusLine = "HTTP/1.1 " + QByteArray::number(s.status) + ' ' + reason(s.status) + "\r\n";
        const auto headers = [](qsizetype length) {
            return "Content-Length: " + QByteArray::number(length)
                + "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
        };
        const qsizetype size = s.body.size();
        switch (s.behaviour) {
        case Behaviour::Reply: writeAll(fd, statusLine + headers(size) + s.body); return finish(fd);
        case Behaviour::NeverAnswer: peerGone(fd, kForever); return;
        case Behaviour::HeadersThenSilence:
            writeAll(fd, statusLine + headers(size));
            peerGone(fd, kForever);
            return;
        // The length announced is 100 too many: for "ok" the client is told 102 bytes, gets 2 and
        // then sees the end of the stream.
        case Behaviour::ShortBody: writeAll(fd, statusLine + headers(size + 100) + s.body); return finish(fd);
        case Behaviour::ResetMidBody: {
            writeAll(fd, statusLine + headers(size) + s.body.left(size / 2));
            // A reset drops whatever is still queued; let the half body go out first.
#ifdef _WIN32
            // Windows does not tell how much is still queued; on loopback
            // it has gone well within this.
            waitFor(fd, 0, 200);
#else
            for (int i = 0, queued = 1; i < 20 && queued > 0 && !stopping; ++i) {
                // Asks how many sent bytes the peer has not yet acknowledged. The loop gives up
                // after 20 rounds of 50 ms, about a second.
                if (::ioctl(fd, SIOCOUTQ, &queued) < 0 || queued == 0)
                    break;
                // No events are asked for, so this is a pause that stopping can cut short.
                waitFor(fd, 0, 50);
            }
#endif
            // Lingering switched on with zero seconds makes close() discard unsent data and reset
            // the connection.
            const linger reset {1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char *>(&reset), sizeof reset);
            return; // the close that follows sends the RST
        }
        case Behaviour::RedirectLoop:
            // Points the client back at the target it asked for, so following the redirect leads
            // here again. The status is fixed at 302 whatever setReply() was given.
            writeAll(fd,
                     "HTTP/1.1 302 Found\r\nLocation: " + req.target
                         + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return finish(fd);
        case Behaviour::HugeHeader:
            // The big header precedes the length and the body, so a client has to get through it
            // to reach either.
            writeAll(fd, statusLine + "X-Big: " + QByteArray(kMaxHead, 'a') + "\r\n" + headers(size) + s.body);
            return finish(fd);
        case Behaviour::Drip:
            if (!writeAll(fd, statusLine + headers(size)))
                return;
            for (qsizetype i = 0; i < size; ++i) {
                // peerGone() serves as the pause and also notices a client that hangs up during
                // it. No pause follows the last byte: "ok" goes out as "o", one interval, "k".
                if (!writeAll(fd, s.body.mid(i, 1)) || (i + 1 < size && peerGone(fd, s.drip)))
                    return;
            }
            return finish(fd);
        }
    }

    void serve(int fd, int id)
    {
        QByteArray head;
        if (readHead(fd, head)) {
            const Request req = parse(head);
            // Recording the request and copying the script under one lock ties each request to the
            // script in force when it was counted.
            std::unique_lock lock(mutex);
            requests.append(req);
            const Script s = script;
            lock.unlock();
            // Announced before the answer is written, so waitForRequests() can return while the
            // client still waits for its reply.
            arrived.notify_all();
            if (s.handler)
                s.handler(fd, req);
            else
                answer(fd, req, s);
        }
        std::lock_guard lock(mutex);
        openFds.erase(fd);
        net::closeSocket(fd);
        // A thread cannot join itself, so it leaves its id for the accepting thread to collect.
        finished.push_back(id);
    }

    void reapFinished()
    {
        std::vector<std::thread> done;
        {
            std::lock_guard lock(mutex);
            for (int id : finished) {
                done.push_back(std::move(workers.at(id)));
                workers.erase(id);
            }
            finished.clear();
        }
        // Joined with the lock released, so that other workers and the test's thread need not wait
        // for it.
        for (std::thread &t : done)
            t.join();
    }

    void acceptLoop()
    {
        while (!stopping) {
            reapFinished();
            // Returns at least about every 100 ms even without a connection, which also gives
            // finished workers a regular chance to be joined.
            auto taken = listener.accept(std::chrono::milliseconds(kPollMs), wake.readFd());
            if (taken.outcome != TcpListener::Accepted::Outcome::Connection)
                continue;
            // Closed by its worker, under the lock, so that stopping never
            // shuts down a number the system has handed out again.
            const int fd = taken.fd.release();
            // Held until the worker is in the table. A quick worker needs the same lock to report
            // its id, so reapFinished() finds an entry for each id it is given.
            std::lock_guard lock(mutex);
            openFds.insert(fd);
            const int id = nextId++;
            workers.emplace(id, std::thread([this, fd, id] { serve(fd, id); }));
        }
    }
};

TestHttpServer::TestHttpServer()
    : TestHttpServer("127.0.0.1")
{ }

TestHttpServer::TestHttpServer(const QByteArray &address, quint16 port)
    : d(std::make_unique<Impl>())
{
#ifndef _WIN32
    // Handlers may write() to a peer that has gone; that must not end the test.
    static std::once_flag sigpipe;
    // Changes the signal's handling for the whole process, so once is enough however many servers
    // a test creates.
    std::call_once(sigpipe, [] { std::signal(SIGPIPE, SIG_IGN); });
#endif

    std::string error;
    d->listener = TcpListener::open(address.toStdString(), port, error, 64);
    // Thrown before the accepting thread exists, so a failed construction leaves no thread to
    // join.
    if (!d->listener.valid())
        throw std::system_error(errno ? errno : EADDRNOTAVAIL, std::generic_category(), error);
    d->address = address;
    d->acceptor = std::thread([this] { d->acceptLoop(); });
}

TestHttpServer::~TestHttpServer()
{
    // The flag goes up before the wake-up, so a thread that wakes already finds it set.
    d->stopping = true;
    d->wake.wake();
    // Once this thread has ended no new worker can appear, which makes the table taken below
    // complete.
    d->acceptor.join();
    std::map<int, std::thread> workers;
    {
        // Wakes handlers blocked in send() or recv() on their connection.
        std::lock_guard lock(d->mutex);
        for (int fd : d->openFds)
            ::shutdown(fd, SHUT_RDWR);
        workers.swap(d->workers);
    }
    // Joined without the lock, since each worker needs it to close its socket. A handler blocked
    // on something other than its connection delays this until it returns.
    for (auto &[id, t] : workers)
        t.join();
}

quint16 TestHttpServer::closedPort()
{
    return TcpListener::closedPort();
}

bool TestHttpServer::writeAll(int fd, const QByteArray &data)
{
    // send() may take just part of the data, so the rest is offered again until all is accepted.
    // Empty data succeeds without a call.
    for (qsizetype sent = 0; sent < data.size();) {
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), net::kNoSigPipe);
        if (n < 0 && net::lastError() == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void TestHttpServer::repeatUntilClosed(int fd, const QByteArray &piece, std::chrono::milliseconds every)
{
    // With no interval, a failed write is what ends this. Otherwise the poll doubles as the pause
    // between pieces. Shutting the socket down on destruction ends it too.
    while (writeAll(fd, piece)) {
        if (every > std::chrono::milliseconds(0)) {
            pollfd ready = net::pollEntry(fd, POLLIN);
            if (net::poll(&ready, 1, int(every.count())) > 0)
                return; // the peer hung up (or sent more, which a client here never does)
        }
    }
}

void TestHttpServer::readUntilClosed(int fd, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char scratch[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready = net::pollEntry(fd, POLLIN);
        // Polls in steps of 100 ms, so the limit is overrun by little more than that. Data is
        // dropped; end of stream or an error ends the wait early.
        if (net::poll(&ready, 1, 100) > 0 && ::recv(fd, scratch, sizeof scratch, 0) <= 0)
            return;
    }
}

quint16 TestHttpServer::port() const
{
    return d->listener.port();
}

QByteArray TestHttpServer::baseUrl() const
{
    return "http://" + d->address + ":" + QByteArray::number(port());
}

void TestHttpServer::setReply(int status, QByteArray body)
{
    // Behaviour, drip interval and handler stay as they were.
    std::lock_guard lock(d->mutex);
    d->script.status = status;
    d->script.body = std::move(body);
}

void TestHttpServer::setBehaviour(Behaviour b)
{
    std::lock_guard lock(d->mutex);
    d->script.behaviour = b;
}

void TestHttpServer::setDripInterval(std::chrono::milliseconds interval)
{
    std::lock_guard lock(d->mutex);
    d->script.drip = interval;
}

void TestHttpServer::setHandler(std::function<void(int fd, const Request &)> handler)
{
    std::lock_guard lock(d->mutex);
    // While a handler is set, the status, body and behaviour go unused; an empty function brings
    // them back.
    d->script.handler = std::move(handler);
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

int TestHttpServer::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->requests.size());
}

TestHttpServer::Request TestHttpServer::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    // An empty request stands for none so far, so its target compares as empty.
    return d->requests.isEmpty() ? Request {} : d->requests.last();
}

void TestHttpServer::clear()
{
    std::lock_guard lock(d->mutex);
    // Counting restarts from zero, for waitForRequests() too; the script is kept.
    d->requests.clear();
}

bool TestHttpServer::waitForRequests(int count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(d->mutex);
    // `count` is the total since the start or the last clear(), not a number of new requests. If
    // that many are already recorded, it returns at once.
    return d->arrived.wait_for(lock, timeout, [&] { return d->requests.size() >= count; });
}
