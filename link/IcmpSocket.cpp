#include "link/IcmpSocket.h"

#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <utility>

namespace {

// Only these mean "not this kind of socket here"; anything else (out of
// descriptors, out of memory) would fail the raw socket the same way.
bool datagramRefused(int error)
{
    switch (error) {
    case EACCES:          // net.ipv4.ping_group_range excludes our group
    case EPERM:           // a security module or seccomp filter forbids ping sockets
    case EAFNOSUPPORT:    // no IPv4 ping sockets in this kernel or sandbox
    case EPROTONOSUPPORT: // kernel built without ping sockets
        return true;
    default: return false;
    }
}

// Arrival stamps let a reply that came in time count even when this thread
// was kept from reading it until later.
int stamped(int fd)
{
    const int on = 1;
    if (fd >= 0)
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    return fd;
}

int openRaw()
{
    // Needs root or CAP_NET_RAW. A raw socket sees every ICMP packet of the
    // host, so let through only replies and the errors that may carry our echo.
    const int fd = stamped(::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (fd < 0)
        return -1;
    icmp_filter filter {};
    filter.data = ~((1U << ICMP_ECHOREPLY) | (1U << ICMP_DEST_UNREACH) | (1U << ICMP_SOURCE_QUENCH)
                    | (1U << ICMP_REDIRECT) | (1U << ICMP_TIME_EXCEEDED) | (1U << ICMP_PARAMETERPROB));
    // Only a shortcut: the reply matcher checks the type anyway.
    ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    return fd;
}

} // namespace

IcmpSocket IcmpSocket::open(IcmpSockets allowed)
{
    if (allowed != IcmpSockets::RawOnly) {
        const int fd = stamped(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP));
        if (fd >= 0) {
            // ICMP errors about our echo reach a ping socket only through its
            // error queue, and only when asked for.
            const int on = 1;
            ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
            return IcmpSocket(fd, Type::Datagram);
        }
        if (allowed == IcmpSockets::DatagramOnly || !datagramRefused(errno))
            return {};
    }
    const int fd = openRaw();
    return fd >= 0 ? IcmpSocket(fd, Type::Raw) : IcmpSocket();
}

IcmpSocket::IcmpSocket(IcmpSocket &&other) noexcept
    : m_fd(std::move(other.m_fd))
    , m_type(std::exchange(other.m_type, Type::None))
{ }

IcmpSocket &IcmpSocket::operator=(IcmpSocket &&other) noexcept
{
    if (this != &other) {
        m_fd = std::move(other.m_fd);
        m_type = std::exchange(other.m_type, Type::None);
    }
    return *this;
}
