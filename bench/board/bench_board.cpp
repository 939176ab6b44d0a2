// How long a normal GET waits at the board simulator while slow clients
// hold connections to it: each sends half a request line and then nothing,
// and is connected again whenever the board gives up on it. Loopback only.
#include "bench/common/Figures.h"
#include "net/TcpListener.h"
#include "net/UniqueFd.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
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
constexpr int kSamples = 400;
// Spread over a few of the board's 2 s head time-outs, so that slow clients
// are cut and come back while it is measured.
constexpr auto kPace = 10ms;
constexpr double kTargetMs = 50;

// The simulator on a port it picks, its log drained by a thread of its own
// so that a full pipe never stops it.
class Board
{
public:
    Board()
    {
        int out[2];
        if (::pipe(out) < 0)
            std::exit(1);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(KORVANE_BOARD_EXE, KORVANE_BOARD_EXE, "--port", "0", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        m_log.reset(out[0]);
        std::string first;
        char c;
        while (first.size() < 200 && ::read(m_log.get(), &c, 1) == 1 && c != '\n')
            first += c;
        port = std::uint16_t(std::atoi(first.substr(first.rfind(':') + 1).c_str()));
        m_drain = std::thread([fd = m_log.get()] {
            char buffer[4096];
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        });
    }
    ~Board()
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_drain.join();
    }

    std::uint16_t port = 0;

private:
    pid_t m_pid = -1;
    UniqueFd m_log;
    std::thread m_drain;
};

UniqueFd slowClient(std::uint16_t port)
{
    UniqueFd fd = TcpListener::connectLoopback(port);
    if (fd.valid())
        ::send(fd.get(), "GET /dig", 8, MSG_NOSIGNAL);
    return fd;
}

// Connect, ask, read to the board's close: milliseconds, or -1 on failure.
double normalGet(std::uint16_t port)
{
    const auto start = Clock::now();
    const UniqueFd fd = TcpListener::connectLoopback(port);
    static constexpr char kRequest[] = "GET /digital/4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    if (!fd.valid() || ::send(fd.get(), kRequest, sizeof kRequest - 1, MSG_NOSIGNAL) < 0)
        return -1;
    std::size_t got = 0;
    char buffer[4096];
    pollfd p{fd.get(), POLLIN, 0};
    for (ssize_t n; ::poll(&p, 1, 10000) == 1 && (n = ::recv(fd.get(), buffer, sizeof buffer, 0)) > 0;)
        got += std::size_t(n);
    if (got == 0)
        return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Replaces every slow client the board has answered or closed; returns how many.
int renew(std::vector<UniqueFd> &slow, std::uint16_t port)
{
    int renewed = 0;
    for (auto &fd : slow) {
        pollfd p{fd.get(), POLLIN, 0};
        if (fd.valid() && ::poll(&p, 1, 0) == 0)
            continue;
        fd = slowClient(port);
        ++renewed;
    }
    return renewed;
}

void measure(const Board &board, int slowCount)
{
    std::vector<UniqueFd> slow(static_cast<std::size_t>(slowCount));
    renew(slow, board.port);
    int renewed = 0;
    std::vector<double> ms;
    for (int i = 0; i < kSamples; ++i) {
        renewed += renew(slow, board.port);
        if (const double wait = normalGet(board.port); wait >= 0)
            ms.push_back(wait);
        std::this_thread::sleep_for(kPace);
    }
    const Spread s = spread(ms);
    char verdict[64] = "(for comparison)";
    if (slowCount > 0)
        std::snprintf(verdict, sizeof verdict, "(target < %.0f ms)%s", kTargetMs,
                      s.median < kTargetMs && s.max < kTargetMs ? "" : "  MISSED");
    std::printf("board, normal GET with %d slow clients connected: %s %s; %zu/%d answered, "
                "%d slow clients cut and replaced meanwhile\n",
                slowCount, describe(s, "ms", 3).c_str(), verdict, ms.size(), kSamples, renewed);
    std::fflush(stdout);
}

} // namespace

int main()
{
    dropProxyEnvironment();
    ::signal(SIGPIPE, SIG_IGN);
    Board board;
    if (board.port == 0) {
        std::fprintf(stderr, "bench_board: the simulator did not start\n");
        return 1;
    }
    measure(board, 0);
    measure(board, kSlowClients);
    return 0;
}
