/*
 * Serves fixed JSON over HTTP from a thread of its own, one connection at a time. serve() accepts,
 * targetOf() reads the request head, bodyFor() picks the body by path, and the close ends the
 * exchange. The destructor wakes the accept through m_stop and joins the thread.
 */
#include "tools/shot/CannedBoard.h"

#include "net/Readiness.h"

#include <string>

using namespace std::chrono_literals;

namespace {

// Closes the object that each body in bodyFor() opens, so those must end in a comma.
const std::string kTail = R"("id": "1", "name": "aRest", "hardware": "esp8266", "connected": true})"
                          "\r\n";

std::string bodyFor(const std::string &target)
{
    if (target == "/")
        return R"({"variables": {"temperature": 24, "humidity": 40}, )" + kTail;
    if (target == "/temperature")
        return R"({"temperature": 24, )" + kTail;
    if (target == "/humidity")
        return R"({"humidity": 40, )" + kTail;
    if (target.rfind("/led", 0) == 0)
        return R"({"return_value": 1, )" + kTail;
    return R"({"variables": {"temperature": 24, "humidity": 40}, )" + kTail;
}

// The request line's target, once the head has come whole.
std::string targetOf(int fd)
{
    std::string head;
    char chunk[1024];
    // Searched from the start each time, since the blank line may be split between two reads. The
    // 2 s apply to each wait, not to the whole head.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        if (waitFor(fd, POLLIN, 2000ms) != Readiness::Ready)
            return {};
        const auto n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0)
            return {};
        head.append(chunk, size_t(n));
    }
    const size_t from = head.find(' ');
    const size_t to = from == std::string::npos ? from : head.find(' ', from + 1);
    // For "GET /led?params=1 HTTP/1.1" the spaces are at 3 and 17, which leaves the 13 characters
    // from 4 on.
    return to == std::string::npos ? std::string() : head.substr(from + 1, to - from - 1);
}

} // namespace

// m_thread is declared last, so the listener and m_stop exist before serve() uses them.
CannedBoard::CannedBoard()
    : m_listener(TcpListener::loopback())
    , m_thread([this] { serve(); })
{ }

CannedBoard::~CannedBoard()
{
    // serve() notices this in accept(), so the join may first wait for an exchange under way.
    m_stop.wake();
    m_thread.join();
}

void CannedBoard::serve()
{
    for (;;) {
        TcpListener::Accepted accepted = m_listener.accept(10s, m_stop.readFd());
        if (accepted.outcome == TcpListener::Accepted::Outcome::Woken)
            return;
        if (accepted.outcome != TcpListener::Accepted::Outcome::Connection)
            continue;
        const int fd = accepted.fd.get();
        const std::string target = targetOf(fd);
        if (target.empty())
            continue;
        // As the board answers: no length, the close ends the body.
        const std::string reply
            = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + bodyFor(target);
        size_t sent = 0;
        while (sent < reply.size()) {
            const auto n = ::send(fd, reply.data() + sent, reply.size() - sent, net::kNoSigPipe);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
    }
}
