/*
 * Runs LinkProbe over real ICMP sockets on loopback and checks which forged packets it takes for
 * an answer. A responder thread captures the probe's echo requests on a raw socket, derives each
 * forged packet from a captured request and sends it back to 127.0.0.1. The order in a test
 * matters: the loopback namespace is entered first, then the responder opens its sockets, and the
 * probe runs last, so that its echo finds someone listening. The main thread does the counting;
 * the responder reports nothing back.
 */
#include "link/IcmpPacket.h"
#include "link/LinkProbe.h"
#include "tests/support/LoopbackOnly.h"

#include <QTest>

#include <netinet/ip_icmp.h>
#include <poll.h>

#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Each kind starts from the captured request and, apart from the plain reply and the plain
// unreachable, changes one thing about the packet or its sender.
enum class Forged {
    Reply,
    WrongSequence,
    WrongIdentifier,
    BadChecksum,
    Unreachable,
    UnreachableForOther,
    ReplyFromOther,          // our echo's reply, sent by 127.0.0.2
    UnreachableFromRouter,   // sent by 127.0.0.2 about our echo to 127.0.0.1
    UnreachableForOtherHost, // quotes our echo as if it went to 127.0.0.3
};

// Sent from 127.0.0.2 rather than from the probed 127.0.0.1.
bool fromOther(Forged kind)
{
    // UnreachableForOtherHost does not belong here: the other host is named inside its quote,
    // while the packet itself leaves from the probed address.
    return kind == Forged::ReplyFromOther || kind == Forged::UnreachableFromRouter;
}

using Packet = std::vector<std::uint8_t>;

// High byte first, as ICMP fields are on the wire. The caller makes sure that `at` + 1 lies inside
// the packet.
void put16(Packet &p, std::size_t at, std::uint16_t v)
{
    p[at] = std::uint8_t(v >> 8);
    p[at + 1] = std::uint8_t(v);
}

// The old checksum is zeroed before summing, since an echo copied from a request still carries
// one. Call it after the last change to the message, or the sum no longer fits.
void seal(Packet &icmp)
{
    put16(icmp, 2, 0);
    put16(icmp, 2, IcmpPacket::checksum(icmp));
}

// What a host or router on the way might send back for `request` (IP header first).
Packet forge(Forged kind, const Packet &request)
{
    // The low half of the first byte counts 32-bit words: 0x45 gives 5, so ICMP starts at byte 20.
    const std::size_t ihl = std::size_t(request[0] & 0x0F) * 4;
    Packet echo(request.begin() + std::ptrdiff_t(ihl), request.end());
    if (kind == Forged::Unreachable || kind == Forged::UnreachableForOther || kind == Forged::UnreachableFromRouter
        || kind == Forged::UnreachableForOtherHost) {
        // An error quotes the IP header and the ICMP header behind it, which is where the sequence
        // to be matched lies.
        Packet quoted(request.begin(), request.begin() + std::ptrdiff_t(ihl + IcmpPacket::kHeaderSize));
        if (kind == Forged::UnreachableForOther)
            put16(quoted, ihl + 6, std::uint16_t(((quoted[ihl + 6] << 8) | quoted[ihl + 7]) + 1));
        if (kind == Forged::UnreachableForOtherHost)
            quoted[19] = 3; // destination 127.0.0.3
        Packet error {ICMP_DEST_UNREACH, ICMP_HOST_UNREACH, 0, 0, 0, 0, 0, 0};
        error.insert(error.end(), quoted.begin(), quoted.end());
        seal(error);
        return error;
    }
    // Code, identifier, sequence and payload stay those of the request, which is what makes the
    // plain reply a true answer.
    echo[0] = ICMP_ECHOREPLY;
    if (kind == Forged::WrongSequence)
        put16(echo, 6, std::uint16_t(((echo[6] << 8) | echo[7]) + 1));
    if (kind == Forged::WrongIdentifier)
        put16(echo, 4, std::uint16_t(((echo[4] << 8) | echo[5]) + 1));
    seal(echo);
    // Done after sealing, which would otherwise repair it. XOR with a nonzero value is sure to
    // change the byte.
    if (kind == Forged::BadChecksum)
        echo[3] ^= 0x5A;
    return echo;
}

// Stands in for the host: on a raw socket of the namespace (which the kernel
// keeps from answering itself) it waits for echo request number `answerAt`
// and sends the forged packets for request number `about`.
class Responder
{
public:
    // Both numbers count from 1, and `about` must not exceed `answerAt`, as only that many
    // requests are kept. With 2 and 1 the first request is answered once the second has arrived.
    Responder(const QList<Forged> &forged, int answerAt = 1, int about = 1)
        : m_fd(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP))
        , m_other(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP))
    {
        // Bound, a raw socket sends from that address: all of 127/8 is this machine's.
        sockaddr_in other {};
        other.sin_family = AF_INET;
        other.sin_addr.s_addr = htonl(0x7F000002);
        if (m_other >= 0 && ::bind(m_other, reinterpret_cast<const sockaddr *>(&other), sizeof other) != 0) {
            ::close(m_other);
            // Makes ready() false and keeps the destructor from closing the descriptor a second
            // time.
            m_other = -1;
        }
        // The list is captured by value: the thread outlives the constructor call, and the caller
        // may have passed a temporary.
        if (ready())
            m_thread = std::thread([=, this] { serve(forged, answerAt, about); });
    }
    ~Responder()
    {
        // The thread still uses both descriptors, so it must end before they are closed. Without
        // an echo this can wait for the poll in serve() to time out.
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_fd, m_other}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    // Raw sockets need privileges, and the constructor only records a failure, so a test asks here
    // before it probes.
    bool ready() const { return m_fd >= 0 && m_other >= 0; }

private:
    void serve(const QList<Forged> &forged, int answerAt, int about)
    {
        std::vector<Packet> requests;
        while (int(requests.size()) < answerAt) {
            pollfd ready {m_fd, POLLIN, 0};
            // Milliseconds, counted anew for each packet and far longer than the patient probe's
            // wait.
            if (::poll(&ready, 1, 5000) <= 0)
                return; // the test has failed already; don't hang it
            Packet p(2048);
            const ssize_t got = ::recv(m_fd, p.data(), p.size(), 0);
            // recv returns -1 on failure, so the header length is read only when bytes came.
            const std::size_t ihl = got > 0 ? std::size_t(p[0] & 0x0F) * 4 : 0;
            // The length check comes before p[ihl], so the type byte is one that was received.
            // Other ICMP traffic does not count towards `answerAt`.
            if (got > 0 && std::size_t(got) > ihl && p[ihl] == ICMP_ECHO)
                requests.emplace_back(p.begin(), p.begin() + got);
        }
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Sent in list order, which the rows with strangers before the true reply rely on.
        for (Forged kind : forged) {
            const Packet packet = forge(kind, requests[std::size_t(about - 1)]);
            ::sendto(fromOther(kind) ? m_other : m_fd, packet.data(), packet.size(), 0,
                     reinterpret_cast<const sockaddr *>(&to), sizeof to);
        }
    }

    int m_fd;
    int m_other;
    std::thread m_thread;
};

// Probes 127.0.0.1 with the settings given, outcomes counted.
struct Probe {
    explicit Probe(const LinkProbe::Settings &settings)
        : settings(settings)
        , echoer(makeIcmpEchoer(settings.sockets))
    { }
    // A probe adds to exactly one of the counters, so a test can check both.
    void run() { ++(LinkProbe::run(*echoer, QStringLiteral("127.0.0.1"), settings).answered() ? successes : failures); }
    LinkProbe::Settings settings;
    std::unique_ptr<IcmpEchoer> echoer;
    int successes = 0;
    int failures = 0;
};

// Long enough for the responder thread to wake, short enough to wait out.
constexpr std::chrono::microseconds kPatient = 300ms;

// Both ways of receiving run through the same rows and must come to the same verdict.
const std::pair<const char *, IcmpSockets> kKinds[]
    = {{"datagram", IcmpSockets::DatagramOnly}, {"raw", IcmpSockets::RawOnly}};

} // namespace

Q_DECLARE_METATYPE(IcmpSockets)
Q_DECLARE_METATYPE(QList<Forged>)

class PingRepliesTest : public QObject
{
    Q_OBJECT

private slots:
    void onlyAnAnswerToOurEchoCounts_data()
    {
        QTest::addColumn<IcmpSockets>("sockets");
        QTest::addColumn<QList<Forged>>("forged");
        QTest::addColumn<bool>("answered");
        using enum Forged;
        for (const auto &[kind, sockets] : kKinds) {
            QTest::addRow("%s, echo reply", kind) << sockets << QList {Reply} << true;
            // An unreachable about our echo counts as answered too: something on the way did
            // respond.
            QTest::addRow("%s, host unreachable", kind) << sockets << QList {Unreachable} << true;
            QTest::addRow("%s, other sequence", kind) << sockets << QList {WrongSequence} << false;
            // On a datagram socket the kernel picks the receiver by identifier, so this reply
            // should not even reach the probe; on a raw socket the program has to compare it.
            QTest::addRow("%s, other identifier", kind) << sockets << QList {WrongIdentifier} << false;
            QTest::addRow("%s, bad checksum", kind) << sockets << QList {BadChecksum} << false;
            QTest::addRow("%s, unreachable for another echo", kind) << sockets << QList {UnreachableForOther} << false;
            QTest::addRow("%s, strangers, then ours", kind)
                << sockets << QList {WrongSequence, BadChecksum, UnreachableForOther, Reply} << true;
            QTest::addRow("%s, echo reply from another address", kind) << sockets << QList {ReplyFromOther} << false;
            QTest::addRow("%s, a router's unreachable for our echo", kind)
                << sockets << QList {UnreachableFromRouter} << true;
            QTest::addRow("%s, unreachable for our echo to another host", kind)
                << sockets << QList {UnreachableForOtherHost} << false;
            QTest::addRow("%s, forged from another address, then ours", kind)
                << sockets << QList {ReplyFromOther, UnreachableForOtherHost, Reply} << true;
        }
    }
    void onlyAnAnswerToOurEchoCounts()
    {
        QFETCH(IcmpSockets, sockets);
        QFETCH(QList<Forged>, forged);
        QFETCH(bool, answered);
        // Must come before any socket is opened, because a socket stays in the namespace it was
        // created in. The kernel's own echo replies are off, or they would answer the probe in the
        // rows that expect a failure.
        ENTER_LOOPBACK_ONLY(.echoIgnored = true);
        Responder responder(forged);
        QVERIFY(responder.ready());
        Probe probe({1, kPatient, sockets});
        probe.run();
        QCOMPARE(probe.successes, answered ? 1 : 0);
        QCOMPARE(probe.failures, answered ? 0 : 1);
    }

    void lateReplyDoesNotAnswerNextProbe_data()
    {
        QTest::addColumn<IcmpSockets>("sockets");
        for (const auto &[kind, sockets] : kKinds)
            QTest::newRow(kind) << sockets;
    }
    void lateReplyDoesNotAnswerNextProbe()
    {
        QFETCH(IcmpSockets, sockets);
        ENTER_LOOPBACK_ONLY(.echoIgnored = true);
        // Holds back until the second echo arrives, then sends a valid reply and a valid
        // unreachable for the first.
        Responder responder({Forged::Reply, Forged::Unreachable}, 2, 1);
        QVERIFY(responder.ready());
        // Nobody answers the first echo before the second is sent, so this wait runs out whatever
        // the timing.
        Probe first({1, 1ms, sockets});
        first.run();
        // Waits long enough for both late packets to arrive; taking either for its own answer
        // would show up as a success.
        Probe second({1, kPatient, sockets});
        second.run();
        QCOMPARE(first.failures, 1);
        QCOMPARE(second.failures, 1);
        QCOMPARE(first.successes + second.successes, 0);
    }
};

QTEST_GUILESS_MAIN(PingRepliesTest)
#include "tst_pingreplies.moc"
