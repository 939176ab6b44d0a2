// The probe on Windows: the system's ICMP helper and the bounded lookup.
#include "link/Cancel.h"
#include "link/IcmpWinEchoer.h"
#include "link/LinkProbe.h"

#include <QElapsedTimer>
#include <QTest>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Gives the address in network byte order, as inet_addr returns it.
in_addr address(const char *dotted)
{
    in_addr a {};
    a.s_addr = inet_addr(dotted);
    return a;
}

// A name service that counts its questions and knows one name.
struct FakeNames {
    // The lookup function holds its own share of the counter, so it can still count after this
    // struct is gone. The counter is atomic because a lookup may run on another thread. It must be
    // declared before names, whose initialiser copies it.
    std::shared_ptr<std::atomic<int>> asked = std::make_shared<std::atomic<int>>(0);
    NameLookup names {[asked = asked](const std::string &name) {
        ++*asked;
        std::vector<IpAddress> found;
        if (name == "board.test")
            found.push_back(IpAddress::ipv4(address("127.0.0.1")));
        return found;
    }};
    NameLookup *lookup() { return &names; }
};

// A name service that answers only once it is let go.
struct StuckNames {
    // Both directions use one condition variable: open lets the lookup go on, answered tells
    // release() that it did. The mutex guards both flags.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        bool answered = false;
    };
    // Shared with the lookup function, so a lookup that was abandoned still has a gate to wait on.
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    NameLookup names {[gate = gate](const std::string &) {
        std::unique_lock lock(gate->mutex);
        // The flag is tested before waiting, so a lookup that starts after release() passes
        // straight through.
        gate->opened.wait(lock, [&] { return gate->open; });
        gate->answered = true;
        gate->opened.notify_all();
        return std::vector<IpAddress> {IpAddress::ipv4(address("127.0.0.1"))};
    }};
    NameLookup *lookup() { return &names; }
    // Opens the gate and waits until a lookup has answered. The wait gives up the lock, which the
    // lookup needs to get through. After 10 seconds it returns regardless, and the caller has to
    // look at answered to know which it was.
    void release()
    {
        std::unique_lock lock(gate->mutex);
        gate->open = true;
        gate->opened.notify_all();
        gate->opened.wait_for(lock, 10s, [&] { return gate->answered; });
    }
};

// Owns the echoer and keeps count over repeated runs; by default it is the real Windows one.
struct Probe {
    explicit Probe(const QString &host, std::unique_ptr<IcmpEchoer> echoer = std::make_unique<IcmpWinEchoer>())
        : host(host)
        , echoer(std::move(echoer))
    { }
    // The conditional yields one of the two counters itself, not a copy, so the increment lands in
    // the member.
    void run() { ++(LinkProbe::run(*echoer, host, {}).answered() ? successes : failures); }
    QString host;
    std::unique_ptr<IcmpEchoer> echoer;
    int successes = 0;
    int failures = 0;
};

// Under Wine the echo goes out on a Linux ICMP socket, which this user may
// not be given: with neither CAP_NET_RAW nor a group inside
// net.ipv4.ping_group_range (no namespace of its own, as in a container)
// nothing can answer. Linux's files show through as drive Z:; Windows has
// none of them, and there every user may ping.
bool echoSocketAllowed()
{
    std::ifstream status("Z:\\proc\\self\\status");
    std::ifstream range("Z:\\proc\\sys\\net\\ipv4\\ping_group_range");
    long low = 1, high = 0;
    // If either file is missing or the range can't be read, the answer is yes and the tests run
    // instead of being skipped.
    if (!status || !(range >> low >> high))
        return true;
    std::vector<long> groups;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "CapEff:") {
            unsigned long long capabilities = 0;
            fields >> std::hex >> capabilities;
            // The mask is hexadecimal and CAP_NET_RAW is bit 13: a value of 0000000000002000 has
            // just that one set.
            if (capabilities & (1ull << 13)) // CAP_NET_RAW
                return true;
        } else if (key == "Gid:") {
            long real = 0, effective = 0;
            // The line lists the real group first and the effective one second; the second is the
            // one kept.
            fields >> real >> effective;
            groups.push_back(effective);
        } else if (key == "Groups:") {
            for (long group; fields >> group;)
                groups.push_back(group);
        }
    }
    // Both ends count. A range of "1 0" is empty and lets no group in, while "0 1000" admits group
    // 1000 but not 1001.
    return std::any_of(groups.begin(), groups.end(), [&](long g) { return low <= g && g <= high; });
}

// A macro and not a function, because QSKIP returns from the function it stands in, and that has
// to be the test itself.
#define NEEDS_ECHO_SOCKET()                                                                                            \
    if (!echoSocketAllowed())                                                                                          \
    QSKIP("no ICMP socket for this user: neither CAP_NET_RAW nor a group in net.ipv4.ping_group_range")

// Counts the open handles of this whole process, and gives 0 if the system call fails.
DWORD handleCount()
{
    DWORD count = 0;
    GetProcessHandleCount(GetCurrentProcess(), &count);
    return count;
}

} // namespace

class PingWinTest : public QObject
{
    Q_OBJECT

private slots:

    void dottedFormsNeedNoLookup_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dotted quad") << "127.0.0.1"
                                     << "127.0.0.1";
        // The last part fills all the bytes that are left, so the 1 in "127.1" becomes 0.0.1.
        QTest::newRow("two parts") << "127.1"
                                   << "127.0.0.1";
        // This address has the same bits as INADDR_NONE, which inet_addr also returns on failure,
        // so the row shows that resolve tells the two apart.
        QTest::newRow("all ones") << "255.255.255.255"
                                  << "255.255.255.255";
    }
    void dottedFormsNeedNoLookup()
    {
        QFETCH(QString, host);
        QFETCH(QString, expected);
        FakeNames names;
        IcmpWinEchoer echoer(names.lookup());
        const IcmpEchoer::Address found = echoer.resolve(host);
        QVERIFY(found);
        QCOMPARE(QString::fromLatin1(inet_ntoa(*found)), expected);
        QCOMPARE(names.asked->load(), 0);
    }

    void namesAreLookedUp_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("asked");
        QTest::newRow("known name") << "board.test" << true << 1;
        QTest::newRow("unknown name") << "nothing.test" << false << 1;
        QTest::newRow("dotted with a space") << "127.0.0.1 x" << false << 1;
        QTest::newRow("empty box") << "" << false << 0;
        // The explicit length of 12 keeps the NUL and the x behind the ten letters. Cut at the
        // NUL, the text would be the known name and would be found.
        QTest::newRow("NUL inside") << QString::fromLatin1("board.test\0x", 12) << false << 0;
    }
    void namesAreLookedUp()
    {
        QFETCH(QString, host);
        QFETCH(bool, found);
        QFETCH(int, asked);
        FakeNames names;
        IcmpWinEchoer echoer(names.lookup());
        const IcmpEchoer::Address address = echoer.resolve(host);
        QCOMPARE(bool(address), found);
        QCOMPARE(address.outcome, found ? NameLookup::Outcome::Found : NameLookup::Outcome::NotFound);
        QCOMPARE(names.asked->load(), asked);
    }

    // A name service that never answers holds the window no longer than the
    // limit; the lookup left behind ends on its own later.
    void aStuckLookupIsAbandoned()
    {
        // Declared outside the block, so that the echoer is destroyed while its lookup is still
        // stuck, and the gate opens after that.
        StuckNames names;
        QElapsedTimer clock;
        {
            IcmpWinEchoer echoer(names.lookup(), 300ms);
            clock.start();
            const IcmpEchoer::Address address = echoer.resolve(QStringLiteral("board.test"));
            QCOMPARE(address.outcome, NameLookup::Outcome::TimedOut);
            // The limit is 300 ms; the wide margin lets a slow machine pass and still catches a
            // wait that does not end.
            QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
            // A cancel ends the wait at once.
            Cancel cancel;
            // Cancelled before the call, so the result must be Cancelled and not another TimedOut.
            cancel.cancel();
            QCOMPARE(echoer.resolve(QStringLiteral("board.test"), &cancel).outcome, NameLookup::Outcome::Cancelled);
        }
        names.release();
        QVERIFY(names.gate->answered);
    }

    void theEchoSaysWhatBecameOfIt()
    {
        IcmpWinEchoer echoer;
        QCOMPARE(echoer.echo(address("127.0.0.1"), 1, 1000ms), IcmpEchoer::Echo::Answered);
        // Just the second argument differs from the call above, so SendFailed comes from the -1
        // and not from the address or the time allowed.
        QCOMPARE(echoer.echo(address("127.0.0.1"), -1, 1000ms), IcmpEchoer::Echo::SendFailed);
    }

    void loopbackAnswers()
    {
        NEEDS_ECHO_SOCKET();
        Probe probe(QStringLiteral("127.0.0.1"));
        probe.run();
        QCOMPARE(probe.successes, 1);
        QCOMPARE(probe.failures, 0);
    }

    void anUnknownNameFailsWithoutAnEcho()
    {
        FakeNames names;
        // lookup() hands out a plain pointer into names, so names is declared first and outlives
        // the probe.
        Probe probe(QStringLiteral("nothing.test"), std::make_unique<IcmpWinEchoer>(names.lookup()));
        probe.run();
        QCOMPARE(probe.successes, 0);
        QCOMPARE(probe.failures, 1);
    }

    void aNameReachesItsAddress()
    {
        NEEDS_ECHO_SOCKET();
        FakeNames names;
        Probe probe(QStringLiteral("board.test"), std::make_unique<IcmpWinEchoer>(names.lookup()));
        probe.run();
        QCOMPARE(probe.successes, 1);
    }

    void manyProbesLeaveNoHandles()
    {
        NEEDS_ECHO_SOCKET();
        Probe probe(QStringLiteral("127.0.0.1"));
        // One run before the first count, so that handles opened once and then kept are already in
        // it. After that, a single handle left behind by each run would raise the count by 200.
        probe.run();
        const DWORD before = handleCount();
        for (int i = 0; i < 200; ++i)
            probe.run();
        QCOMPARE(probe.successes, 201);
        QCOMPARE(handleCount(), before);
    }
};

QTEST_GUILESS_MAIN(PingWinTest)
#include "tst_ping_win.moc"
