#pragma once

#include "link/IcmpSocket.h"

#include <netinet/in.h>

#include <cstdint>
#include <span>
#include <vector>

// ICMP echo packets as the probe writes and reads them.
namespace IcmpPacket {

using Bytes = std::span<const std::uint8_t>;

inline constexpr int kHeaderSize = 8;
inline constexpr int kMaxIpHeaderSize = 60;

struct Echo {
    std::uint16_t id = 0; // ignored on datagram sockets: the kernel sets and matches it
    std::uint16_t seq = 0;
};

// The Internet checksum (RFC 1071) of `data`, ready to store as is.
std::uint16_t checksum(Bytes data);

// An echo request with a filled-in checksum and `payloadSize` bytes of data.
std::vector<std::uint8_t> echoRequest(Echo echo, int payloadSize);

// Whether `packet`, read from a socket of `type` with `from` as its source,
// answers `echo` sent to `to`: its echo reply from `to` itself, or on a raw
// socket an ICMP error that quotes it (from whichever router on the way).
// Raw packets start with the IP header and must carry a valid checksum.
bool answers(Bytes packet, IcmpSocket::Type type, Echo echo, in_addr to, in_addr from);

// Whether `quoted`, the offending packet of an ICMP error from a datagram
// socket's error queue, is `echo` itself; `quotedTo` is where the quoted
// packet went (the entry's address), which must be `to`.
bool quotes(Bytes quoted, Echo echo, in_addr to, in_addr quotedTo);

} // namespace IcmpPacket
