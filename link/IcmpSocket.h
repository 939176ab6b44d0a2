#pragma once

#include "net/UniqueFd.h"

// Which ICMP sockets a probe may open. Tests force one kind to cover both paths.
enum class IcmpSockets { Any, DatagramOnly, RawOnly };

// Move-only owner of one ICMP socket; closes it when it goes.
class IcmpSocket
{
public:
    enum class Type { None, Datagram, Raw };

    IcmpSocket() = default;
    // A datagram ping socket if allowed, else a raw one; none when neither opens.
    static IcmpSocket open(IcmpSockets allowed);

    IcmpSocket(IcmpSocket &&other) noexcept;
    IcmpSocket &operator=(IcmpSocket &&other) noexcept;

    int fd() const { return m_fd.get(); }
    Type type() const { return m_type; }
    explicit operator bool() const { return m_fd.valid(); }

private:
    IcmpSocket(int fd, Type type)
        : m_fd(fd)
        , m_type(type)
    { }

    UniqueFd m_fd;
    Type m_type = Type::None;
};
