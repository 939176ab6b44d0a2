#include "link/IcmpPacket.h"

#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>

#include <algorithm>

namespace IcmpPacket {
namespace {

std::uint16_t read16(Bytes b, std::size_t at)
{
    return std::uint16_t((b[at] << 8) | b[at + 1]);
}

bool isEcho(Bytes icmp, std::uint8_t type, Echo echo, bool matchId)
{
    return icmp.size() >= std::size_t(kHeaderSize) && icmp[0] == type && icmp[1] == 0
        && (!matchId || read16(icmp, 4) == echo.id) && read16(icmp, 6) == echo.seq;
}

// The IP header length of an IPv4 packet with ICMP inside, or 0.
std::size_t icmpOffset(Bytes ip)
{
    if (ip.size() < sizeof(iphdr) || (ip[0] >> 4) != 4 || ip[9] != IPPROTO_ICMP)
        return 0;
    const std::size_t ihl = std::size_t(ip[0] & 0x0F) * 4;
    return ihl >= sizeof(iphdr) && ihl <= ip.size() ? ihl : 0;
}

// The IPv4 address at `at` of `b`, as it stands in network order.
bool addressIs(Bytes b, std::size_t at, in_addr address)
{
    const auto a = reinterpret_cast<const std::uint8_t *>(&address.s_addr);
    return std::equal(a, a + 4, b.begin() + std::ptrdiff_t(at));
}

bool isError(std::uint8_t type)
{
    return type == ICMP_DEST_UNREACH || type == ICMP_SOURCE_QUENCH || type == ICMP_REDIRECT
        || type == ICMP_TIME_EXCEEDED || type == ICMP_PARAMETERPROB;
}

} // namespace

std::uint16_t checksum(Bytes data)
{
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < data.size(); i += 2)
        sum += read16(data, i);
    if (i < data.size())
        sum += std::uint32_t(data[i]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return std::uint16_t(~sum);
}

std::vector<std::uint8_t> echoRequest(Echo echo, int payloadSize)
{
    std::vector<std::uint8_t> packet(std::size_t(kHeaderSize + std::max(payloadSize, 0)));
    packet[0] = ICMP_ECHO;
    packet[4] = std::uint8_t(echo.id >> 8);
    packet[5] = std::uint8_t(echo.id);
    packet[6] = std::uint8_t(echo.seq >> 8);
    packet[7] = std::uint8_t(echo.seq);
    for (std::size_t i = kHeaderSize; i < packet.size(); ++i)
        packet[i] = std::uint8_t(0xA5 + i); // not zero: a zero odd last byte hides a wrong sum
    const std::uint16_t sum = checksum(packet);
    packet[2] = std::uint8_t(sum >> 8);
    packet[3] = std::uint8_t(sum);
    return packet;
}

bool answers(Bytes packet, IcmpSocket::Type type, Echo echo, in_addr to, in_addr from)
{
    // An echo reply counts only from the host that was asked: anyone else
    // could forge one, and on raw sockets id and sequence are easy to guess.
    if (from.s_addr != to.s_addr && type != IcmpSocket::Type::Raw)
        return false;
    if (type == IcmpSocket::Type::Datagram)
        return isEcho(packet, ICMP_ECHOREPLY, echo, false);
    if (type != IcmpSocket::Type::Raw)
        return false;

    // The kernel hands raw sockets ICMP before checking its sum.
    const std::size_t at = icmpOffset(packet);
    if (at == 0)
        return false;
    const Bytes icmp = packet.subspan(at);
    if (icmp.size() < std::size_t(kHeaderSize) || checksum(icmp) != 0)
        return false;
    if (isEcho(icmp, ICMP_ECHOREPLY, echo, true))
        return from.s_addr == to.s_addr && addressIs(packet, 12, to);
    if (!isError(icmp[0]))
        return false;
    // An error comes from a router, not from the host: what makes it ours is
    // that it quotes our echo to that host. It quotes the IP header and at
    // least 8 bytes of what it is about.
    const Bytes quotedIp = icmp.subspan(kHeaderSize);
    const std::size_t quotedAt = icmpOffset(quotedIp);
    return quotedAt != 0 && addressIs(quotedIp, 16, to) && isEcho(quotedIp.subspan(quotedAt), ICMP_ECHO, echo, true);
}

bool quotes(Bytes quoted, Echo echo, in_addr to, in_addr quotedTo)
{
    return quotedTo.s_addr == to.s_addr && isEcho(quoted, ICMP_ECHO, echo, false);
}

} // namespace IcmpPacket
