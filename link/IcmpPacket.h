#pragma once

#include "IcmpSocket.h"

#include <cstdint>
#include <span>
#include <vector>

// ICMP echo packets as the probe writes and reads them.
namespace IcmpPacket {

using Bytes = std::span<const std::uint8_t>;

inline constexpr int kHeaderSize = 8;
inline constexpr int kMaxIpHeaderSize = 60;

struct Echo {
    std::uint16_t id = 0;  // ignored on datagram sockets: the kernel sets and matches it
    std::uint16_t seq = 0;
};

// The Internet checksum (RFC 1071) of `data`, ready to store as is.
std::uint16_t checksum(Bytes data);

// An echo request with a filled-in checksum and `payloadSize` bytes of data.
std::vector<std::uint8_t> echoRequest(Echo echo, int payloadSize);

// Whether `packet`, as read from a socket of `type`, answers `echo`: its echo
// reply, or on a raw socket an ICMP error that quotes it. Raw packets start
// with the IP header and must carry a valid checksum.
bool answers(Bytes packet, IcmpSocket::Type type, Echo echo);

// Whether `quoted`, the offending packet of an ICMP error from a datagram
// socket's error queue, is `echo` itself.
bool quotes(Bytes quoted, Echo echo);

} // namespace IcmpPacket
