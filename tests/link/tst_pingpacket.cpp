/*
 * Checks, on packets built in memory, the checksum, the echo request and the two tests that decide
 * whether received bytes concern our echo. An ICMP message is put together first, then given an
 * IPv4 header where a raw socket would show one; an error wraps such a datagram again, so a quoted
 * echo sits two layers deep. Each slot ending in _data fills a table, and Qt Test runs the slot of
 * the same name once per row. Many rejected rows differ from an accepted packet in one respect, so
 * a failing row points at the check concerned.
 */
#include "link/IcmpPacket.h"

#include <QTest>

#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>

namespace {

using Packet = std::vector<std::uint8_t>;
using Type = IcmpSocket::Type;

// The two bytes of each number differ, so a swapped byte order shows. Rows that need a foreign id
// or sequence use 7 or 9, which must stay different from these.
constexpr IcmpPacket::Echo kOurs {0x1234, 0x0042};

// Only bytes here; nothing is sent.
in_addr address(const char *dotted)
{
    in_addr a {};
    ::inet_aton(dotted, &a);
    return a;
}
// In network byte order, as inet_aton leaves them, so they can be copied into a header as they
// are.
const in_addr kUs = address("127.0.0.1");
const in_addr kProbed = address("127.0.0.5");
const in_addr kRouter = address("127.0.0.9");
const in_addr kOther = address("127.0.0.2");

// Id and sequence go in high byte first: 0x1234 becomes 0x12, 0x34. The one-byte default for
// `rest` makes the message 9 bytes long, so the checksum has an odd length to deal with.
Packet message(std::uint8_t type, std::uint16_t id, std::uint16_t seq, Packet rest = {0xA5})
{
    // Sized up front: g++ 12 warns falsely on inserting after a braced list.
    Packet p(8 + rest.size());
    p[0] = type;
    p[4] = std::uint8_t(id >> 8);
    p[5] = std::uint8_t(id);
    p[6] = std::uint8_t(seq >> 8);
    p[7] = std::uint8_t(seq);
    std::copy(rest.begin(), rest.end(), p.begin() + 8);
    // Summed while bytes 2 and 3 are still zero; the result then goes into those bytes, high byte
    // first.
    const std::uint16_t sum = IcmpPacket::checksum(p);
    p[2] = std::uint8_t(sum >> 8);
    p[3] = std::uint8_t(sum);
    return p;
}

// An IPv4 header of `words` 32-bit words (options zeroed) in front of
// `body`, by default from the probed host to us.
Packet datagram(const Packet &body, int words = 5, std::uint8_t protocol = IPPROTO_ICMP, int version = 4,
                in_addr from = kProbed, in_addr to = kUs)
{
    Packet p(std::size_t(words) * 4 + body.size());
    // Version in the high half, header length in words in the low: 4 and 5 give 0x45, 4 and 7 give
    // 0x47 with the body at byte 28. The length has four bits, so `words` can be 15 at most. Total
    // length and header checksum stay zero.
    p[0] = std::uint8_t(version << 4 | words);
    p[8] = 64;
    p[9] = protocol;
    std::memcpy(&p[12], &from.s_addr, 4);
    std::memcpy(&p[16], &to.s_addr, 4);
    std::copy(body.begin(), body.end(), p.begin() + std::ptrdiff_t(words) * 4);
    return p;
}

// An ICMP error of `type` quoting `offending` (IP header first), as a router sends it.
Packet icmpError(std::uint8_t type, const Packet &offending)
{
    Packet p = message(type, 0, 0, offending);
    p[4] = p[5] = p[6] = p[7] = 0;
    // message() has already stored a checksum; summing with it in place would give 0, so the field
    // is cleared first.
    p[2] = p[3] = 0;
    const std::uint16_t sum = IcmpPacket::checksum(p);
    p[2] = std::uint8_t(sum >> 8);
    p[3] = std::uint8_t(sum);
    return p;
}

// Works on its own copy, so the caller's packet keeps its length. The checksum is not redone: a
// shortened message still carries the sum of the full one.
Packet truncated(Packet p, std::size_t size)
{
    p.resize(size);
    return p;
}

} // namespace

// Columns and QFETCH find their types by metatype. The macro has to stand outside the namespace
// that holds the alias.
Q_DECLARE_METATYPE(Packet)
Q_DECLARE_METATYPE(IcmpSocket::Type)
Q_DECLARE_METATYPE(in_addr)

class PingPacketTest : public QObject
{
    Q_OBJECT

private slots:
    void checksum_data()
    {
        QTest::addColumn<Packet>("data");
        QTest::addColumn<int>("sum");
        // 0x0001 + 0xF203 + 0xF4F5 + 0xF6F7 is 0x2DDF0; the carry 2 folds in to give 0xDDF2, whose
        // complement is 0x220D.
        QTest::newRow("RFC 1071 example") << Packet {0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7} << 0x220D;
        // Read as 0x0100, complement 0xFEFF; padding on the left would give 0xFFFE.
        QTest::newRow("odd length pads on the right") << Packet {0x01} << 0xFEFF;
        // 0xFFFF + 0x0002 is 0x10001, folded 0x0002, complement 0xFFFD.
        QTest::newRow("carry folds back in") << Packet {0xFF, 0xFF, 0x00, 0x02} << 0xFFFD;
        QTest::newRow("empty") << Packet {} << 0xFFFF;
    }
    void checksum()
    {
        QFETCH(Packet, data);
        QFETCH(int, sum);
        QCOMPARE(IcmpPacket::checksum(data), sum);
    }

    void echoRequestIsWellFormed_data()
    {
        QTest::addColumn<int>("payloadSize");
        QTest::addColumn<int>("size");
        QTest::newRow("one byte") << 1 << 9;
        QTest::newRow("none") << 0 << 8;
        // Converted to an unsigned length, -3 would turn huge; the bare 8-byte header is expected
        // instead.
        QTest::newRow("negative means none") << -3 << 8;
        QTest::newRow("even") << 56 << 64;
    }
    void echoRequestIsWellFormed()
    {
        QFETCH(int, payloadSize);
        QFETCH(int, size);
        const Packet p = IcmpPacket::echoRequest(kOurs, payloadSize);
        QCOMPARE(int(p.size()), size);
        QCOMPARE(p[0], ICMP_ECHO);
        QCOMPARE(p[1], 0);
        QCOMPARE(p[4] << 8 | p[5], kOurs.id);
        QCOMPARE(p[6] << 8 | p[7], kOurs.seq);
        QCOMPARE(IcmpPacket::checksum(p), 0); // a valid sum makes the whole come out as zero
    }

    void answers_data()
    {
        QTest::addColumn<Type>("type");
        QTest::addColumn<Packet>("packet");
        // Varied apart from the source in the IP header, because a raw reply must match the probed
        // host in both.
        QTest::addColumn<in_addr>("from"); // the source the socket reports
        QTest::addColumn<bool>("answers");
        const Packet reply = message(ICMP_ECHOREPLY, kOurs.id, kOurs.seq);
        const auto echoTo
            = [](in_addr to, std::uint16_t seq = kOurs.seq, int words = 5, std::uint8_t protocol = IPPROTO_ICMP) {
                  return datagram(message(ICMP_ECHO, kOurs.id, seq), words, protocol, 4, kUs, to);
              };
        const Packet ourEcho = echoTo(kProbed);
        // The IP header and the 8 bytes of ICMP header: enough of the echo to hold its type, id
        // and sequence.
        const Packet quoted = truncated(ourEcho, 20 + 8);
        // What a router on the way sends back about `offending`.
        const auto error = [](std::uint8_t type, const Packet &offending) {
            return datagram(icmpError(type, offending), 5, IPPROTO_ICMP, 4, kRouter);
        };

        QTest::newRow("raw reply") << Type::Raw << datagram(reply) << kProbed << true;
        // With 7 words the ICMP message starts at byte 28; a reader fixed on byte 20 would find
        // the zeroed options there.
        QTest::newRow("raw reply behind IP options") << Type::Raw << datagram(reply, 7) << kProbed << true;
        QTest::newRow("raw reply, other sequence")
            << Type::Raw << datagram(message(ICMP_ECHOREPLY, kOurs.id, 7)) << kProbed << false;
        QTest::newRow("raw reply, other id")
            << Type::Raw << datagram(message(ICMP_ECHOREPLY, 7, kOurs.seq)) << kProbed << false;
        QTest::newRow("raw reply from another host")
            << Type::Raw << datagram(reply, 5, IPPROTO_ICMP, 4, kOther) << kOther << false;
        QTest::newRow("raw reply, header from another host")
            << Type::Raw << datagram(reply, 5, IPPROTO_ICMP, 4, kOther) << kProbed << false;
        QTest::newRow("raw reply, sender another host") << Type::Raw << datagram(reply) << kOther << false;
        QTest::newRow("raw, our own request") << Type::Raw << ourEcho << kUs << false;
        // Ends after the id, so there is no sequence to compare.
        QTest::newRow("raw, cut inside ICMP header")
            << Type::Raw << truncated(datagram(reply), 20 + 6) << kProbed << false;
        // The header claims 15 words, 60 bytes, while 40 are left, so the length must be checked
        // before anything is read behind it.
        QTest::newRow("raw, header length past the end")
            << Type::Raw << truncated(datagram(reply, 15), 40) << kProbed << false;
        QTest::newRow("raw, not IPv4") << Type::Raw << datagram(reply, 5, IPPROTO_ICMP, 6) << kProbed << false;
        QTest::newRow("raw, not ICMP") << Type::Raw << datagram(reply, 5, IPPROTO_UDP) << kProbed << false;
        QTest::newRow("unreachable from a router, quoting ours")
            << Type::Raw << error(ICMP_DEST_UNREACH, quoted) << kRouter << true;
        QTest::newRow("time exceeded quoting ours")
            << Type::Raw << error(ICMP_TIME_EXCEEDED, ourEcho) << kRouter << true;
        QTest::newRow("error quoting ours behind options")
            << Type::Raw << error(ICMP_PARAMETERPROB, echoTo(kProbed, kOurs.seq, 6)) << kRouter << true;
        QTest::newRow("error quoting our echo to another host")
            << Type::Raw << error(ICMP_DEST_UNREACH, echoTo(kOther)) << kRouter << false;
        QTest::newRow("error quoting another echo")
            << Type::Raw << error(ICMP_DEST_UNREACH, echoTo(kProbed, 7)) << kRouter << false;
        // Addresses, id and sequence all fit; the quoted ICMP type alone tells it from our
        // request.
        QTest::newRow("error quoting our reply, not our request")
            << Type::Raw << error(ICMP_DEST_UNREACH, datagram(reply, 5, IPPROTO_ICMP, 4, kUs, kProbed)) << kRouter
            << false;
        QTest::newRow("error quoting UDP")
            << Type::Raw << error(ICMP_DEST_UNREACH, echoTo(kProbed, kOurs.seq, 5, IPPROTO_UDP)) << kRouter << false;
        QTest::newRow("error cut inside the quote")
            << Type::Raw << error(ICMP_DEST_UNREACH, truncated(quoted, 20 + 6)) << kRouter << false;
        QTest::newRow("not an error type") << Type::Raw << error(ICMP_TIMESTAMPREPLY, quoted) << kRouter << false;

        // A datagram ICMP socket delivers the message without an IP header, so these packets start
        // at the ICMP type.
        QTest::newRow("datagram reply") << Type::Datagram << reply << kProbed << true;
        // The kernel puts its own identifier into echoes sent on such a socket, so the id in kOurs
        // cannot be compared and the sequence has to decide.
        QTest::newRow("datagram reply, id is the kernel's")
            << Type::Datagram << message(ICMP_ECHOREPLY, 7, kOurs.seq) << kProbed << true;
        QTest::newRow("datagram reply, other sequence")
            << Type::Datagram << message(ICMP_ECHOREPLY, kOurs.id, 7) << kProbed << false;
        QTest::newRow("datagram reply from another host") << Type::Datagram << reply << kOther << false;
        QTest::newRow("datagram, a request")
            << Type::Datagram << message(ICMP_ECHO, kOurs.id, kOurs.seq) << kProbed << false;
        QTest::newRow("datagram, short") << Type::Datagram << truncated(reply, 7) << kProbed << false;
        QTest::newRow("no socket") << Type::None << reply << kProbed << false;
    }
    void answers()
    {
        QFETCH(Type, type);
        QFETCH(Packet, packet);
        QFETCH(in_addr, from);
        QFETCH(bool, answers);
        QCOMPARE(IcmpPacket::answers(packet, type, kOurs, kProbed, from), answers);
    }

    // A datagram socket's error queue hands over our echo as sent, and
    // where it went.
    void quotesOnlyOurRequest_data()
    {
        QTest::addColumn<Packet>("quoted");
        QTest::addColumn<in_addr>("quotedTo");
        QTest::addColumn<bool>("ours");
        // The id is foreign here too and must not matter; the 8 header bytes without payload are
        // enough.
        QTest::newRow("our request") << truncated(message(ICMP_ECHO, 7, kOurs.seq), 8) << kProbed << true;
        QTest::newRow("our request to another host") << message(ICMP_ECHO, 7, kOurs.seq) << kOther << false;
        QTest::newRow("another request") << message(ICMP_ECHO, 7, 9) << kProbed << false;
        QTest::newRow("a reply") << message(ICMP_ECHOREPLY, 7, kOurs.seq) << kProbed << false;
        // Six bytes hold the id but not the sequence.
        QTest::newRow("short") << truncated(message(ICMP_ECHO, 7, kOurs.seq), 6) << kProbed << false;
    }
    void quotesOnlyOurRequest()
    {
        QFETCH(Packet, quoted);
        QFETCH(in_addr, quotedTo);
        QFETCH(bool, ours);
        QCOMPARE(IcmpPacket::quotes(quoted, kOurs, kProbed, quotedTo), ours);
    }
};

QTEST_GUILESS_MAIN(PingPacketTest)
#include "tst_pingpacket.moc"
