#include "BoardServer.h"

#include "ClientConnection.h"
#include "RequestLine.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

const char *reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return "Error";
    }
}

std::string response(const BoardState::Reply &reply)
{
    return "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status)
           + "\r\nAccess-Control-Allow-Origin: *\r\nContent-Type: application/json\r\n"
             "Content-Length: " + std::to_string(reply.body.size())
           + "\r\nConnection: close\r\n\r\n" + reply.body;
}

} // namespace

std::optional<BoardServer> BoardServer::listen(const std::string &address, int port,
                                                std::string &error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    if (const int rc = ::getaddrinfo(address.c_str(), std::to_string(port).c_str(), &hints, &found)) {
        error = "cannot use address " + address + ": " + ::gai_strerror(rc);
        return std::nullopt;
    }
    error = "no address to listen on";
    std::optional<BoardServer> server;
    for (auto *ai = found; ai && !server; ai = ai->ai_next) {
        UniqueFd fd(::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol));
        const int on = 1;
        if (fd.valid())
            ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (fd.valid() && ::bind(fd.get(), ai->ai_addr, ai->ai_addrlen) == 0
            && ::listen(fd.get(), 16) == 0)
            server = BoardServer(std::move(fd));
        else
            error = "cannot listen on " + address + " port " + std::to_string(port) + ": "
                    + std::strerror(errno);
    }
    ::freeaddrinfo(found);
    return server;
}

std::string BoardServer::boundAddress() const
{
    sockaddr_storage addr{};
    socklen_t size = sizeof addr;
    char host[NI_MAXHOST] = "?";
    char service[NI_MAXSERV] = "?";
    if (::getsockname(m_listener.get(), reinterpret_cast<sockaddr *>(&addr), &size) == 0)
        ::getnameinfo(reinterpret_cast<sockaddr *>(&addr), size, host, sizeof host, service,
                      sizeof service, NI_NUMERICHOST | NI_NUMERICSERV);
    const std::string name = addr.ss_family == AF_INET6 ? "[" + std::string(host) + "]" : host;
    return name + ":" + service;
}

int BoardServer::run(BoardState &state, std::FILE *log)
{
    for (;;) {
        UniqueFd client(::accept4(m_listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (client.valid())
            serve(ClientConnection(std::move(client)), state, log);
        else if (errno == EBADF || errno == EINVAL || errno == ENOTSOCK || errno == EFAULT)
            return 1; // the listener itself is broken
        else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            ::poll(nullptr, 0, 100); // out of resources: let them come back rather than spin
        // anything else (a client gone before we took it, a signal) passes
    }
}

void BoardServer::serve(ClientConnection client, BoardState &state, std::FILE *log)
{
    const std::string head = client.readHead();
    if (head.empty())
        return; // connected and said nothing: not a request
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
        reply = BoardState::refusal(400, "Bad request");
        what = "BAD " + RequestLine::printable(line.substr(0, 200));
    } else {
        reply = request->method == "GET" ? state.answer(request->target)
                                         : BoardState::refusal(405, "Method not allowed");
        what = request->method + " " + RequestLine::printable(request->target);
    }
    std::fprintf(log, "%s -> %d\n", what.c_str(), reply.status);
    std::fflush(log);
    client.sendAll(response(reply));
    client.finish();
}
