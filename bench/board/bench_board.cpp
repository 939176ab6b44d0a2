// How long a normal GET waits at the board simulator beside clients that
// hold connections to it (50 silent ones, each connected again whenever the
// board lets it go; 400 idle ones that come back the moment they are
// dropped), and whether 10,000 requests are all answered, in flat memory,
// while nobody reads its log. Loopback only.
#include "bench/common/Figures.h"
#include "net/TcpListener.h"
#include "net/UniqueFd.h"
#include "tests/tools/BoardProcess.h"
#include "tests/tools/IdleClients.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#ifndef KORVANE_BOARD_EXE
#error "KORVANE_BOARD_EXE names the simulator executable"
#endif

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSlowClients = 50;
constexpr int kIdleClients = 400;
constexpr int kSamples = 400;
constexpr int kUnreadRequests = 10000;
// Spread over a few of the board's 2 s time-outs, so that slow clients are
// let go and come back while it is measured.
constexpr auto kPace = 10ms;
constexpr double kTargetMs = 500;

// The simulator, its log drained by a thread of its own or left unread.
class Board
{
public:
    explicit Board(bool readLog)
        : m_process(KORVANE_BOARD_EXE)
        , port(m_process.port)
    {
        if (readLog) {
            m_drain = std::thread([fd = m_process.output()] {
                char buffer[4096];
                while (::read(fd, buffer, sizeof buffer) > 0) { }
            });
        }
    }
    ~Board()
    {
        m_process.stop(); // the drain then reads the end of its output
        if (m_drain.joinable())
            m_drain.join();
    }

    long rssKiB() const { return m_process.rssKiB(); }

private:
    BoardProcess m_process;
    std::thread m_drain;

public:
    const std::uint16_t port;
};

// Connects and says nothing.
UniqueFd slowClient(std::uint16_t port)
{
    return TcpListener::connectLoopback(port);
}

// Connect, ask, read to the board's close: milliseconds, or -1 on failure.
double normalGet(std::uint16_t port, const std::string &request)
{
    const auto start = Clock::now();
    const UniqueFd fd = TcpListener::connectLoopback(port);
    if (!fd.valid() || ::send(fd.get(), request.data(), request.size(), MSG_NOSIGNAL) < 0)
        return -1;
    std::size_t got = 0;
    char buffer[4096];
    pollfd p {fd.get(), POLLIN, 0};
    for (ssize_t n; ::poll(&p, 1, 10000) == 1 && (n = ::recv(fd.get(), buffer, sizeof buffer, 0)) > 0;)
        got += std::size_t(n);
    if (got == 0)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const std::string kRequest = "GET /digital/4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

// Replaces every slow client the board has let go; returns how many.
int renew(std::vector<UniqueFd> &slow, std::uint16_t port)
{
    int renewed = 0;
    for (auto &fd : slow) {
        pollfd p {fd.get(), POLLIN, 0};
        if (fd.valid() && ::poll(&p, 1, 0) == 0)
            continue;
        fd = slowClient(port);
        ++renewed;
    }
    return renewed;
}

void report(const char *what, const std::vector<double> &ms, bool judged, const std::string &note)
{
    const Spread s = spread(ms);
    char verdict[64] = "(for comparison)";
    if (judged)
        std::snprintf(verdict, sizeof verdict, "(target median < %.0f ms)%s", kTargetMs,
                      s.median < kTargetMs && ms.size() == std::size_t(kSamples) ? "" : "  MISSED");
    std::printf("board, normal GET %s: %s %s; %zu/%d answered%s\n", what, describe(s, "ms", 3).c_str(), verdict,
                ms.size(), kSamples, note.c_str());
    std::fflush(stdout);
}

void besideSlowClients(int slowCount)
{
    Board board(true);
    std::vector<UniqueFd> slow(static_cast<std::size_t>(slowCount));
    renew(slow, board.port);
    int renewed = 0;
    std::vector<double> ms;
    for (int i = 0; i < kSamples; ++i) {
        renewed += renew(slow, board.port);
        if (const double wait = normalGet(board.port, kRequest); wait >= 0)
            ms.push_back(wait);
        std::this_thread::sleep_for(kPace);
    }
    const std::string what = "with " + std::to_string(slowCount) + " silent clients connected";
    report(what.c_str(), ms, slowCount > 0,
           ", " + std::to_string(renewed) + " silent clients let go and replaced meanwhile");
}

void besideIdleClients()
{
    Board board(true);
    IdleClients idle(board.port, kIdleClients);
    std::this_thread::sleep_for(1s); // all of them in, and churning
    std::vector<double> ms;
    for (int i = 0; i < kSamples; ++i) {
        if (const double wait = normalGet(board.port, kRequest); wait >= 0)
            ms.push_back(wait);
        std::this_thread::sleep_for(kPace);
    }
    const std::string what = "beside " + std::to_string(kIdleClients) + " idle clients that reconnect at once";
    report(what.c_str(), ms, true, ", " + std::to_string(idle.reconnects()) + " reconnections meanwhile");
}

void withTheLogUnread()
{
    Board board(false);
    // A long target, so that every log line is a long one.
    const std::string request = "GET /digital/4/" + std::string(400, '1') + " HTTP/1.1\r\n\r\n";
    std::vector<double> ms;
    std::vector<long> rss;
    int answered = 0;
    const auto start = Clock::now();
    for (int i = 1; i <= kUnreadRequests; ++i) {
        const double wait = normalGet(board.port, request);
        if (wait >= 0) {
            ++answered;
            ms.push_back(wait);
        }
        if (i % 2000 == 0)
            rss.push_back(board.rssKiB());
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::string memory;
    for (const long kib : rss)
        memory += (memory.empty() ? "" : ", ") + std::to_string(kib);
    const bool flat = rss.back() - rss.front() < 1024;
    std::printf("board, %d requests with its log unread: %d answered in %.1f s (%s each)%s; "
                "board RSS every 2000 requests: %s KiB%s\n",
                kUnreadRequests, answered, total, describe(spread(ms), "ms", 3).c_str(),
                answered == kUnreadRequests ? "" : "  MISSED", memory.c_str(), flat ? " (flat)" : "  GROWING");
    std::fflush(stdout);
}

} // namespace

int main()
{
    dropProxyEnvironment();
    ::signal(SIGPIPE, SIG_IGN);
    if (Board(true).port == 0) {
        std::fprintf(stderr, "bench_board: the simulator did not start\n");
        return 1;
    }
    besideSlowClients(0);
    besideSlowClients(kSlowClients);
    besideIdleClients();
    withTheLogUnread();
    return 0;
}
