#include "IcmpPacket.h"

#include <QTest>

#include <netinet/in.h>
#include <netinet/ip_icmp.h>

namespace {

using Packet = std::vector<std::uint8_t>;
using Type = IcmpSocket::Type;

constexpr IcmpPacket::Echo kOurs{0x1234, 0x0042};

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
    const std::uint16_t sum = IcmpPacket::checksum(p);
    p[2] = std::uint8_t(sum >> 8);
    p[3] = std::uint8_t(sum);
    return p;
}

// An IPv4 header of `words` 32-bit words (options zeroed) in front of `body`.
Packet datagram(const Packet &body, int words = 5, std::uint8_t protocol = IPPROTO_ICMP, int version = 4)
{
    Packet p(std::size_t(words) * 4 + body.size());
    p[0] = std::uint8_t(version << 4 | words);
    p[8] = 64;
    p[9] = protocol;
    std::copy(body.begin(), body.end(), p.begin() + std::ptrdiff_t(words) * 4);
    return p;
}

// An ICMP error of `type` quoting `offending` (IP header first), as a router sends it.
Packet icmpError(std::uint8_t type, const Packet &offending)
{
    Packet p = message(type, 0, 0, offending);
    p[4] = p[5] = p[6] = p[7] = 0;
    p[2] = p[3] = 0;
    const std::uint16_t sum = IcmpPacket::checksum(p);
    p[2] = std::uint8_t(sum >> 8);
    p[3] = std::uint8_t(sum);
    return p;
}

Packet truncated(Packet p, std::size_t size)
{
    p.resize(size);
    return p;
}

} // namespace

Q_DECLARE_METATYPE(Packet)
Q_DECLARE_METATYPE(IcmpSocket::Type)

class PingPacketTest : public QObject
{
    Q_OBJECT

private slots:
    void checksum_data()
    {
        QTest::addColumn<Packet>("data");
        QTest::addColumn<int>("sum");
        QTest::newRow("RFC 1071 example") << Packet{0x00, 0x01, 0xF2, 0x03, 0xF4, 0xF5, 0xF6, 0xF7} << 0x220D;
        QTest::newRow("odd length pads on the right") << Packet{0x01} << 0xFEFF;
        QTest::newRow("carry folds back in") << Packet{0xFF, 0xFF, 0x00, 0x02} << 0xFFFD;
        QTest::newRow("empty") << Packet{} << 0xFFFF;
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
        QTest::addColumn<bool>("answers");
        const Packet reply = message(ICMP_ECHOREPLY, kOurs.id, kOurs.seq);
        const Packet ourEcho = datagram(message(ICMP_ECHO, kOurs.id, kOurs.seq));
        const Packet quoted = truncated(ourEcho, 20 + 8);

        QTest::newRow("raw reply") << Type::Raw << datagram(reply) << true;
        QTest::newRow("raw reply behind IP options") << Type::Raw << datagram(reply, 7) << true;
        QTest::newRow("raw reply, other sequence") << Type::Raw << datagram(message(ICMP_ECHOREPLY, kOurs.id, 7)) << false;
        QTest::newRow("raw reply, other id") << Type::Raw << datagram(message(ICMP_ECHOREPLY, 7, kOurs.seq)) << false;
        QTest::newRow("raw, our own request") << Type::Raw << ourEcho << false;
        QTest::newRow("raw, cut inside ICMP header") << Type::Raw << truncated(datagram(reply), 20 + 6) << false;
        QTest::newRow("raw, header length past the end") << Type::Raw << truncated(datagram(reply, 15), 40) << false;
        QTest::newRow("raw, not IPv4") << Type::Raw << datagram(reply, 5, IPPROTO_ICMP, 6) << false;
        QTest::newRow("raw, not ICMP") << Type::Raw << datagram(reply, 5, IPPROTO_UDP) << false;
        QTest::newRow("unreachable quoting ours") << Type::Raw << datagram(icmpError(ICMP_DEST_UNREACH, quoted)) << true;
        QTest::newRow("time exceeded quoting ours") << Type::Raw << datagram(icmpError(ICMP_TIME_EXCEEDED, ourEcho)) << true;
        QTest::newRow("error quoting ours behind options")
            << Type::Raw << datagram(icmpError(ICMP_PARAMETERPROB, datagram(message(ICMP_ECHO, kOurs.id, kOurs.seq), 6))) << true;
        QTest::newRow("error quoting another echo")
            << Type::Raw << datagram(icmpError(ICMP_DEST_UNREACH, datagram(message(ICMP_ECHO, kOurs.id, 7)))) << false;
        QTest::newRow("error quoting our reply, not our request")
            << Type::Raw << datagram(icmpError(ICMP_DEST_UNREACH, datagram(reply))) << false;
        QTest::newRow("error quoting UDP")
            << Type::Raw << datagram(icmpError(ICMP_DEST_UNREACH, datagram(message(ICMP_ECHO, kOurs.id, kOurs.seq), 5, IPPROTO_UDP)))
            << false;
        QTest::newRow("error cut inside the quote")
            << Type::Raw << datagram(icmpError(ICMP_DEST_UNREACH, truncated(quoted, 20 + 6))) << false;
        QTest::newRow("not an error type") << Type::Raw << datagram(icmpError(ICMP_TIMESTAMPREPLY, quoted)) << false;

        QTest::newRow("datagram reply") << Type::Datagram << reply << true;
        QTest::newRow("datagram reply, id is the kernel's") << Type::Datagram << message(ICMP_ECHOREPLY, 7, kOurs.seq)
                                                            << true;
        QTest::newRow("datagram reply, other sequence") << Type::Datagram << message(ICMP_ECHOREPLY, kOurs.id, 7)
                                                        << false;
        QTest::newRow("datagram, a request") << Type::Datagram << message(ICMP_ECHO, kOurs.id, kOurs.seq) << false;
        QTest::newRow("datagram, short") << Type::Datagram << truncated(reply, 7) << false;
        QTest::newRow("no socket") << Type::None << reply << false;
    }
    void answers()
    {
        QFETCH(Type, type);
        QFETCH(Packet, packet);
        QFETCH(bool, answers);
        QCOMPARE(IcmpPacket::answers(packet, type, kOurs), answers);
    }

    void quotesOnlyOurRequest_data()
    {
        QTest::addColumn<Packet>("quoted");
        QTest::addColumn<bool>("ours");
        QTest::newRow("our request") << truncated(message(ICMP_ECHO, 7, kOurs.seq), 8) << true;
        QTest::newRow("another request") << message(ICMP_ECHO, 7, 9) << false;
        QTest::newRow("a reply") << message(ICMP_ECHOREPLY, 7, kOurs.seq) << false;
        QTest::newRow("short") << truncated(message(ICMP_ECHO, 7, kOurs.seq), 6) << false;
    }
    void quotesOnlyOurRequest()
    {
        QFETCH(Packet, quoted);
        QFETCH(bool, ours);
        QCOMPARE(IcmpPacket::quotes(quoted, kOurs), ours);
    }
};

QTEST_GUILESS_MAIN(PingPacketTest)
#include "tst_pingpacket.moc"
