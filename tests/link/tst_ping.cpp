/*
 * Qt Test cases that send ICMP echoes over loopback and check how a probe ends: answered, timed
 * out, unable to send, without a socket, or without an address. Most cases build a Probe, whose
 * CountingEchoer forwards to IcmpSocketEchoer and counts lookups and echoes, so a test can tell
 * how far a failed probe got. Slots ending in _data supply the rows that the slot of the same name
 * reads with QFETCH. Network restrictions and lowered capabilities are set up before the probe
 * runs, because they decide which sockets open and whether anything answers.
 */
#include "link/Cancel.h"
#include "link/IcmpSocketEchoer.h"
#include "link/LinkProbe.h"
#include "link/NameLookup.h"
#include "tests/support/LoopbackOnly.h"
#include "tests/support/SilentResolver.h"

#include <QElapsedTimer>
#include <QTest>

#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>

using namespace std::chrono_literals;

namespace {

// This thread without CAP_NET_RAW in its effective set, restored on destruction.
class WithoutNetRaw
{
public:
    WithoutNetRaw()
    {
        // On failure m_dropped stays false, so the destructor writes nothing back from a set that
        // was not read.
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // Version 3 of the capability interface carries 64 bits as two 32-bit words, hence two
        // elements here and in m_saved.
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, m_saved, sizeof lowered);
        // CAP_NET_RAW is 13, so this clears bit 13 of word 0. The permitted set is left alone,
        // which is what lets the destructor raise the bit again.
        lowered[CAP_NET_RAW / 32].effective &= ~(1U << (CAP_NET_RAW % 32));
        m_dropped = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutNetRaw()
    {
        if (m_dropped)
            ::syscall(SYS_capset, &m_header, m_saved);
    }

private:
    // A pid of 0 means the calling thread, so construct and destroy this object on the same
    // thread.
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_dropped = false;
};

// The platform's echoer, counting what it is asked to do.
class CountingEchoer : public IcmpSocketEchoer
{
public:
    using IcmpSocketEchoer::IcmpSocketEchoer;
    int lookups = 0;
    int echoes = 0;

    Echo echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) override
    {
        // Counted before forwarding, so an echo that cannot be sent counts too.
        ++echoes;
        return IcmpSocketEchoer::echo(to, payloadSize, timeout);
    }

protected:
    Address lookup(const char *name, Cancel *cancel) override
    {
        // Counts names that reach the resolver step; the tests expect 0 for dotted addresses,
        // which need no lookup.
        ++lookups;
        return IcmpSocketEchoer::lookup(name, cancel);
    }
};

// A probe as the link test makes it, both outcomes counted.
struct Probe {
    Probe(const QString &host, IcmpSockets sockets, std::chrono::microseconds timeout = 1ms,
          std::chrono::milliseconds lookupTimeout = 5s, NameLookup *names = nullptr)
    {
        auto counting = std::make_unique<CountingEchoer>(sockets, lookupTimeout, names);
        // Taken before the move, which leaves counting null. The object stays at the same heap
        // address, so the pointer holds for as long as owner does.
        echoer = counting.get();
        owner = std::move(counting);
        settings = {1, timeout, sockets};
        this->host = host;
    }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    void run(int times = 1)
    {
        // The conditional yields one of the two counters itself, so each pass raises exactly one
        // and together they grow by times.
        for (int i = 0; i < times; ++i)
            ++(LinkProbe::run(*echoer, host, settings).answered() ? successes : failures);
    }

    CountingEchoer *echoer = nullptr;
    std::unique_ptr<CountingEchoer> owner;
    LinkProbe::Settings settings;
    QString host;
    int successes = 0;
    int failures = 0;
};

// Counts this process's open descriptors, including the one the directory iterator holds while it
// reads. That extra one is in every count, so compare two results rather than relying on one.
int openDescriptors()
{
    const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return int(std::distance(begin(fds), end(fds)));
}

} // namespace

// QTest::addColumn and QFETCH carry values by metatype, so enum types used as columns have to be
// declared.
Q_DECLARE_METATYPE(IcmpSockets)
Q_DECLARE_METATYPE(IcmpEchoer::Echo)

class PingTest : public QObject
{
    Q_OBJECT

private slots:
    // Without any ICMP socket "Тест" can never find a board: that is said
    // once, on standard error, with what to do, however often it is pressed.
    void noSocketAtAllIsSaidOnce()
    {
        struct NoSocket : IcmpSocketEchoer {
            Echo echo(in_addr, int, std::chrono::microseconds) override { return Echo::NoSocket; }
        } echoer;
        // The handler must convert to a plain function pointer, so the lambda cannot capture; a
        // static is reachable without capturing.
        static QStringList warnings;
        const QtMessageHandler previous
            = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                  if (type == QtWarningMsg && qstrcmp(context.category, "korvane.board") == 0)
                      warnings << text;
              });
        for (int i = 0; i < 3; ++i) {
            const LinkProbe::Result r = LinkProbe::run(echoer, QStringLiteral("127.0.0.1"), {});
            QCOMPARE(r.echo, IcmpEchoer::Echo::NoSocket);
            QCOMPARE(LinkProbe::outcomeText(r, {}), QStringLiteral("нет ICMP-сокета"));
        }
        qInstallMessageHandler(previous);
        // Three runs must give one warning. Zero fails as well, so the warning has to come while
        // the handler is installed.
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings.first().contains(QStringLiteral("net.ipv4.ping_group_range = 0 2147483647")));
    }

    void loopbackAnswersInTime_data()
    {
        QTest::addColumn<IcmpSockets>("sockets");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("lookups");
        const std::pair<const char *, IcmpSockets> kinds[]
            = {{"any", IcmpSockets::Any}, {"datagram", IcmpSockets::DatagramOnly}, {"raw", IcmpSockets::RawOnly}};
        for (const auto &[kind, sockets] : kinds) {
            QTest::addRow("%s, dotted", kind) << sockets << "127.0.0.1" << 0;
            // "127.1" is the old short form of 127.0.0.1. Expecting 0 lookups pins it as an
            // address and not a name.
            QTest::addRow("%s, short dotted", kind) << sockets << "127.1" << 0;
            QTest::addRow("%s, name", kind) << sockets << "localhost" << 1;
        }
    }
    void loopbackAnswersInTime()
    {
        QFETCH(IcmpSockets, sockets);
        QFETCH(QString, host);
        QFETCH(int, lookups);
        // Loopback is safe to probe from here too, where no namespace may be had.
        const LoopbackOnly ns({});
        if (!IcmpSocket::open(sockets))
            QSKIP("no such ICMP socket: needs net.ipv4.ping_group_range to cover our group, or CAP_NET_RAW");
        // A minimal root may have no /etc/hosts, and then nothing that knows the name.
        if (lookups > 0 && systemAddresses(host.toStdString(), AF_INET).empty())
            QSKIP("localhost does not resolve here: no /etc/hosts line for it");
        // With the default arguments the echo has 1 ms to be answered.
        Probe probe(host, sockets);
        probe.run();
        QCOMPARE(probe.successes, 1);
        QCOMPARE(probe.failures, 0);
        QCOMPARE(probe.echoer->lookups, lookups);
    }

    void hostWithoutAddressSendsNothing_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("lookups");
        QTest::newRow("unknown name") << "nosuch.invalid" << 1;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("trailing space is not trimmed") << "127.0.0.1 " << 1;
        // 256 does not fit an octet, so the text is no address and is looked up as a name, hence
        // 1.
        QTest::newRow("octet out of range") << "256.0.0.1" << 1;
        // The explicit length of 11 is 9 characters of address, the NUL and the x. Without it the
        // string would end at the NUL and be a valid address. No lookup is expected either.
        QTest::newRow("NUL inside") << QString::fromLatin1("127.0.0.1\0x", 11) << 0;
    }
    void hostWithoutAddressSendsNothing()
    {
        QFETCH(QString, host);
        QFETCH(int, lookups);
        ENTER_LOOPBACK_ONLY(); // name lookups end here, whatever resolv.conf names
        Probe probe(host, IcmpSockets::Any);
        probe.run();
        QCOMPARE(probe.failures, 1);
        QCOMPARE(probe.successes, 0);
        QCOMPARE(probe.echoer->echoes, 0);
        QCOMPARE(probe.echoer->lookups, lookups);
        // Asked after the counts are checked, since resolving again may add a lookup.
        QCOMPARE(probe.echoer->resolve(host).outcome, NameLookup::Outcome::NotFound);
    }

    // A name server that never answers would hold the window for as long as
    // the resolver retries (10 s and more); the probe gives up at its limit.
    void aLookupThatNeverEndsIsAbandonedAtTheLimit()
    {
        ENTER_LOOPBACK_ONLY();
        ENTER_SILENT_RESOLVER();
        // A lookup of their own, so that the one left running here holds up
        // no other test's.
        NameLookup names([](const std::string &name) { return systemAddresses(name, AF_INET); });
        // The probe waits at most 500 ms for the name. It holds a pointer to names, which is
        // declared first and so outlives it.
        Probe probe(QString::fromLatin1(kNameOnlyDnsKnows), IcmpSockets::Any, 1ms, 500ms, &names);
        QElapsedTimer clock;
        clock.start();
        probe.run();
        qint64 ms = clock.elapsed();
        QCOMPARE(probe.failures, 1);
        QCOMPARE(probe.echoer->lookups, 1);
        QCOMPARE(probe.echoer->echoes, 0);
        // The lower bound shows the probe did wait for its limit, with 50 ms of slack; the upper
        // one stays well below the resolver's own retries.
        QVERIFY2(ms >= 450 && ms < 3000, qPrintable(QString::number(ms)));
        // Giving up ends the wait, not the lookup, which is still running for the next caller to
        // join.
        QVERIFY(names.busy());

        // The next probe takes the same lookup's answer, within its own limit,
        // and says why there is none; a cancel ends its wait at once.
        QCOMPARE(probe.echoer->resolve(QString::fromLatin1(kNameOnlyDnsKnows)).outcome, NameLookup::Outcome::TimedOut);
        // With a 10 s limit, a return within 3 s can only be due to the cancel at 200 ms, not to
        // the timeout.
        IcmpSocketEchoer patient(IcmpSockets::Any, 10s, &names);
        Cancel cancel;
        std::thread canceller([&] {
            std::this_thread::sleep_for(200ms);
            cancel.cancel();
        });
        clock.restart();
        const IcmpEchoer::Address address = patient.resolve(QString::fromLatin1(kNameOnlyDnsKnows), &cancel);
        ms = clock.elapsed();
        // Joined before the checks: a failing QCOMPARE returns from the function, and destroying a
        // thread that is still joinable terminates the program. The time is read first, so it
        // covers resolve alone.
        canceller.join();
        QCOMPARE(address.outcome, NameLookup::Outcome::Cancelled);
        QVERIFY2(ms < 3000, qPrintable(QString::number(ms)));
    }

    void unansweredEchoFails_data()
    {
        QTest::addColumn<IcmpSockets>("sockets");
        QTest::addColumn<bool>("loopbackUp");
        QTest::addColumn<bool>("echoIgnored");
        QTest::addColumn<IcmpEchoer::Echo>("why");
        QTest::newRow("datagram, cannot send")
            << IcmpSockets::DatagramOnly << false << false << IcmpEchoer::Echo::SendFailed;
        QTest::newRow("raw, cannot send") << IcmpSockets::RawOnly << false << false << IcmpEchoer::Echo::SendFailed;
        QTest::newRow("datagram, host silent")
            << IcmpSockets::DatagramOnly << true << true << IcmpEchoer::Echo::TimedOut;
        QTest::newRow("raw, host silent") << IcmpSockets::RawOnly << true << true << IcmpEchoer::Echo::TimedOut;
    }
    void unansweredEchoFails()
    {
        QFETCH(IcmpSockets, sockets);
        QFETCH(bool, loopbackUp);
        QFETCH(bool, echoIgnored);
        QFETCH(IcmpEchoer::Echo, why);
        ENTER_LOOPBACK_ONLY(.loopbackUp = loopbackUp, .echoIgnored = echoIgnored);
        Probe probe("127.0.0.1", sockets);
        probe.run();
        QCOMPARE(probe.failures, 1);
        QCOMPARE(probe.successes, 0);
        // One echo is expected even in the rows that cannot send, because the attempt itself is
        // counted.
        QCOMPARE(probe.echoer->echoes, 1);
        in_addr loopback {};
        loopback.s_addr = htonl(INADDR_LOOPBACK);
        // Probe::run keeps only answered or not, so the reason is read from a direct echo. It
        // comes after the count check because it raises echoes to 2.
        QCOMPARE(probe.echoer->echo(loopback, 1, 1ms), why);
    }

    void fallsBackToRawOnlyWhenRefused_data()
    {
        QTest::addColumn<IcmpSockets>("sockets");
        QTest::addColumn<bool>("pingGroupOpen");
        QTest::addColumn<bool>("netRaw");
        QTest::addColumn<bool>("answered");
        // With Any, either kind of socket is enough: one row closes the datagram way, the next the
        // raw way, the third both. The last two rows show that a forced kind fails even though the
        // other one is available.
        QTest::newRow("group excluded: raw") << IcmpSockets::Any << false << true << true;
        QTest::newRow("no CAP_NET_RAW: datagram") << IcmpSockets::Any << true << false << true;
        QTest::newRow("neither") << IcmpSockets::Any << false << false << false;
        QTest::newRow("datagram forced, group excluded") << IcmpSockets::DatagramOnly << false << true << false;
        QTest::newRow("raw forced, no CAP_NET_RAW") << IcmpSockets::RawOnly << true << false << false;
    }
    void fallsBackToRawOnlyWhenRefused()
    {
        QFETCH(IcmpSockets, sockets);
        QFETCH(bool, pingGroupOpen);
        QFETCH(bool, netRaw);
        QFETCH(bool, answered);
        ENTER_LOOPBACK_ONLY(.pingGroupOpen = pingGroupOpen);
        // Filled only for rows without the capability. Being declared at function scope, it keeps
        // the capability lowered through the probe and the direct echo below.
        std::optional<WithoutNetRaw> lowered;
        if (!netRaw)
            lowered.emplace();
        Probe probe("127.0.0.1", sockets);
        probe.run();
        QCOMPARE(probe.successes, answered ? 1 : 0);
        QCOMPARE(probe.failures, answered ? 0 : 1);
        // No socket of any allowed kind: what the log says once.
        in_addr loopback {};
        loopback.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(probe.echoer->echo(loopback, 1, 100ms),
                 answered ? IcmpEchoer::Echo::Answered : IcmpEchoer::Echo::NoSocket);
    }

    void probesLeaveNoDescriptors_data()
    {
        QTest::addColumn<IcmpSockets>("sockets");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopbackUp");
        QTest::addColumn<bool>("answered");
        QTest::newRow("datagram, answered") << IcmpSockets::DatagramOnly << "127.0.0.1" << true << true;
        QTest::newRow("raw, answered") << IcmpSockets::RawOnly << "127.0.0.1" << true << true;
        QTest::newRow("datagram, cannot send") << IcmpSockets::DatagramOnly << "127.0.0.1" << false << false;
        QTest::newRow("raw, cannot send") << IcmpSockets::RawOnly << "127.0.0.1" << false << false;
        // Covers the path that ends at the lookup, before any echo.
        QTest::newRow("unknown name") << IcmpSockets::Any << "nosuch.invalid" << true << false;
    }
    void probesLeaveNoDescriptors()
    {
        QFETCH(IcmpSockets, sockets);
        QFETCH(QString, host);
        QFETCH(bool, loopbackUp);
        QFETCH(bool, answered);
        ENTER_LOOPBACK_ONLY(.loopbackUp = loopbackUp);
        Probe probe(host, sockets);
        // Taken once the namespace and the probe exist, so whatever they hold open is in both
        // counts.
        const int before = openDescriptors();
        // A leak of one descriptor per run would show up as a difference of 1000.
        probe.run(1000);
        QCOMPARE(openDescriptors(), before);
        QCOMPARE(probe.successes, answered ? 1000 : 0);
        QCOMPARE(probe.failures, answered ? 0 : 1000);
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(PingTest)
#include "tst_ping.moc"
