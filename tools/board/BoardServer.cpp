#include "tools/board/BoardServer.h"

#include "tools/board/ClientConnection.h"
#include "tools/board/RequestLine.h"

#include "net/SocketApi.h"

#include <algorithm>
#include <cerrno>
#include <list>
#include <vector>

namespace {

using Clock = ClientConnection::Clock;

// When accept runs out of descriptors or memory, let them come back rather than spin.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);

const char *reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 405: return "Method Not Allowed";
    default: return "Error";
    }
}

// The head the library sends, line for line. No Content-Length: the body
// ends when the board closes.
std::string response(const BoardState::Reply &reply)
{
    return "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status)
           + "\r\nAccess-Control-Allow-Origin: *\r\n"
             "Access-Control-Allow-Methods: POST, GET, PUT, OPTIONS\r\n"
             "Content-Type: application/json\r\n"
             "Connection: close\r\n\r\n"
           + reply.body;
}

BoardState::Reply reply(const std::string &head, BoardState &state, std::FILE *log)
{
    const auto lineEnd = head.find('\n');
    std::string_view line(head.data(), lineEnd == head.npos ? head.size() : lineEnd);
    if (line.ends_with('\r'))
        line.remove_suffix(1);
    const auto request = lineEnd == head.npos && head.size() >= ClientConnection::kMaxHead
                             ? std::nullopt
                             : RequestLine::parse(line);

    BoardState::Reply reply;
    std::string what;
    if (!request) {
        reply = state.refusal(400, "Bad request");
        what = "BAD " + RequestLine::printable(line.substr(0, 200));
    } else {
        reply = request->method == "GET" ? state.answer(request->target)
                                         : state.refusal(405, "Method not allowed");
        what = request->method + " " + RequestLine::printable(request->target);
    }
    std::fprintf(log, "%s -> %d\n", what.c_str(), reply.status);
    std::fflush(log);
    return reply;
}

bool listenerBroken(int error)
{
    return error == EBADF || error == EINVAL || error == ENOTSOCK || error == EFAULT;
}

bool outOfResources(int error)
{
    return error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
}

} // namespace

std::optional<BoardServer> BoardServer::listen(const std::string &address, int port,
                                                std::string &error)
{
    // The backlog holds those that come while all slots are taken.
    TcpListener listener = TcpListener::open(address, std::uint16_t(port), error, 128);
    if (!listener.valid())
        return std::nullopt;
    return BoardServer(std::move(listener));
}

int BoardServer::run(BoardState &state, std::FILE *log)
{
    std::list<ClientConnection> clients;
    std::vector<pollfd> fds;
    Clock::time_point acceptPausedUntil;
    for (;;) {
        auto now = Clock::now();
        const bool accepting = clients.size() < kMaxConnections && now >= acceptPausedUntil;
        fds.clear();
        fds.push_back(net::pollEntry(accepting ? m_listener.fd() : -1, POLLIN));
        auto wake = Clock::time_point::max();
        if (clients.size() < kMaxConnections && !accepting)
            wake = acceptPausedUntil;
        for (const auto &client : clients) {
            fds.push_back(net::pollEntry(client.fd(), client.events()));
            wake = std::min(wake, client.deadline());
        }
        int timeout = -1; // idle: nobody to wait for but the next client
        if (wake != Clock::time_point::max())
            timeout = int(std::clamp<long long>(
                std::chrono::ceil<std::chrono::milliseconds>(wake - now).count(), 0, 60000));

        if (net::poll(fds.data(), unsigned(fds.size()), timeout) < 0 && net::lastError() != EINTR)
            return 1;

        now = Clock::now();
        auto pfd = fds.begin() + 1;
        for (auto client = clients.begin(); client != clients.end(); ++pfd) {
            client->advance(pfd->revents, now);
            if (client->phase() == ClientConnection::Phase::Answering)
                client->answer(response(reply(client->head(), state, log)), now);
            if (client->phase() == ClientConnection::Phase::Done)
                client = clients.erase(client);
            else
                ++client;
        }

        // New clients join after the ones already served this round, so a
        // flood of connections cannot starve those in the middle of a request.
        while (fds.front().revents && clients.size() < kMaxConnections) {
            auto taken = m_listener.accept(std::chrono::milliseconds::zero());
            if (taken.outcome == TcpListener::Accepted::Outcome::Connection) {
                clients.emplace_back(std::move(taken.fd), now);
                continue;
            }
            if (taken.outcome == TcpListener::Accepted::Outcome::Failed) {
                if (listenerBroken(taken.error))
                    return 1;
                if (outOfResources(taken.error))
                    acceptPausedUntil = now + kAcceptPause;
                // anything else (a client gone before we took it, a signal) passes
            }
            break;
        }
    }
}
