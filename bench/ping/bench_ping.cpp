// Times the link test's probe against 127.0.0.1 with each kind of ICMP socket, here and,
// when allowed, in a loopback-only network namespace of its own where
// datagram ping sockets are opened to every group. Nothing leaves loopback.
#include "bench/common/Figures.h"
#include "bench/common/ProcessStats.h"
#include "link/LinkProbe.h"
#include "tests/support/LoopbackOnly.h"

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTimed = 2000;
constexpr int kSilent = 200;
constexpr int kInARow = 1000;

struct Kind {
    const char *name;
    IcmpSockets sockets;
};
constexpr Kind kKinds[] = {{"datagram", IcmpSockets::DatagramOnly}, {"raw", IcmpSockets::RawOnly}};

// One echoer serves all probes of an instance, and answered adds up over every call of time(), so
// a count that must match one batch needs a fresh Probe.
struct Probe {
    explicit Probe(IcmpSockets sockets)
        : settings {1, 1ms, sockets}
        , echoer(makeIcmpEchoer(sockets))
    { }
    // Microseconds of each of `runs` probes.
    std::vector<double> time(int runs)
    {
        std::vector<double> us;
        us.reserve(std::size_t(runs));
        for (int i = 0; i < runs; ++i) {
            const auto start = Clock::now();
            // The clock covers the whole call, including the address string and the answered()
            // check; storing the sample falls outside it.
            answered += LinkProbe::run(*echoer, QStringLiteral("127.0.0.1"), settings).answered() ? 1 : 0;
            us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        return us;
    }
    LinkProbe::Settings settings;
    std::unique_ptr<IcmpEchoer> echoer;
    int answered = 0;
};

void measure(const char *where, bool silent)
{
    for (const Kind &kind : kKinds) {
        // A kind that cannot be opened is reported and skipped, and the loop still tries the next
        // one.
        if (!IcmpSocket::open(kind.sockets)) {
            std::printf("%s, %s: no such socket here (ping_group_range or CAP_NET_RAW)\n", where, kind.name);
            continue;
        }
        const int runs = silent ? kSilent : kTimed;
        // Twenty warm-up probes on a throwaway instance: their times are dropped and their answers
        // stay out of the count printed against runs.
        Probe(kind.sockets).time(20);
        Probe probe(kind.sockets);
        const Spread s = spread(probe.time(runs));
        std::printf("%s, %s, %s: one probe %s, %d/%d answered\n", where, kind.name,
                    silent ? "host silent" : "127.0.0.1", describe(s, "us", 1).c_str(), probe.answered, runs);
        if (silent)
            continue;

        Probe row(kind.sockets);
        // Read after row is constructed, so a descriptor opened by its constructor counts as
        // before.
        const int fdsBefore = ProcessStats::openFds();
        row.time(1);
        const long rssFirst = ProcessStats::rssKiB();
        // 1 + 999 probes make up the 1000 in the message, and row.answered covers both calls.
        row.time(kInARow - 1);
        std::printf("%s, %s: %d probes in a row: open fds %d before, %d after; RSS %ld KiB after the first, "
                    "%ld KiB after the last; %d answered\n",
                    where, kind.name, kInARow, fdsBefore, ProcessStats::openFds(), rssFirst, ProcessStats::rssKiB(),
                    row.answered);
    }
    std::fflush(stdout);
}

} // namespace

int main()
{
    measure("this namespace", false);
    // Comes after the first measure(), which has to see the namespace the process started in, and
    // lives until main returns.
    const LoopbackOnly own(LoopbackOnly::Setup {});
    if (!own.ready()) {
        std::printf("own namespace: not allowed (needs root or CAP_SYS_ADMIN)\n");
        return 0;
    }
    measure("own namespace", false);
    // Last, because the kernel then ignores echo requests; if the write fails, the silent case is
    // left out.
    if (LoopbackOnly::writeSysctl("icmp_echo_ignore_all", "1"))
        measure("own namespace", true);
    return 0;
}
