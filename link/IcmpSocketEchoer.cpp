#include "IcmpSocketEchoer.h"

#include "IcmpPacket.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

struct AddrInfoDeleter {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};

std::uint16_t nextSequence()
{
    static std::atomic<std::uint16_t> last{0};
    return ++last;
}

// Raw sockets see everyone's replies; the process id tells ours apart.
// Datagram sockets get an identifier from the kernel instead.
std::uint16_t rawIdentifier()
{
    return std::uint16_t(::getpid());
}

// One entry of a datagram socket's error queue: true when it is an ICMP
// error about `echo`. Reading it also clears the error it left pending.
bool errorQuotes(int fd, IcmpPacket::Echo echo)
{
    std::uint8_t quoted[IcmpPacket::kHeaderSize];
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(sock_extended_err) + sizeof(sockaddr_in))];
    iovec iov{quoted, sizeof quoted};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (got < 0) {
        // No queued entry: a bare pending error. Take it, or poll spins.
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        return false;
    }
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
            continue;
        const auto *error = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(c));
        // Locally made errors are no answer from the network.
        if (error->ee_origin == SO_EE_ORIGIN_ICMP)
            return IcmpPacket::quotes({quoted, std::size_t(got)}, echo);
    }
    return false;
}

} // namespace

std::optional<in_addr> IcmpSocketEchoer::resolve(const QString &host)
{
    const QByteArray text = host.toUtf8();
    // An empty box names no host (the classic resolver would take it for this
    // machine), and a name cut short by a NUL would be another name.
    if (text.isEmpty() || text.contains('\0'))
        return std::nullopt;
    // inet_aton takes the dotted forms the classic resolver converts without
    // asking anyone ("127.1" too), but also ignores whatever follows a space.
    in_addr address{};
    const bool spaced = std::any_of(text.begin(), text.end(), [](char c) { return std::isspace(uchar(c)); });
    if (!spaced && ::inet_aton(text.constData(), &address))
        return address;
    return lookup(text.constData());
}

std::optional<in_addr> IcmpSocketEchoer::lookup(const char *name)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address, not one per socket type
    addrinfo *found = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    const std::unique_ptr<addrinfo, AddrInfoDeleter> list(found);
    return reinterpret_cast<const sockaddr_in *>(list->ai_addr)->sin_addr;
}

bool IcmpSocketEchoer::echo(in_addr to, int payloadSize, std::chrono::microseconds timeout)
{
    const IcmpSocket socket = IcmpSocket::open(m_allowed);
    if (!socket)
        return false;

    const IcmpPacket::Echo echo{rawIdentifier(), nextSequence()};
    const std::vector<std::uint8_t> request = IcmpPacket::echoRequest(echo, payloadSize);
    // Room for a reply behind the largest IP header, and for an error quoting
    // up to a full Ethernet frame.
    std::vector<std::uint8_t> reply(std::max<std::size_t>(request.size() + IcmpPacket::kMaxIpHeaderSize, 1600));

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_addr = to;
    if (::sendto(socket.fd(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr *>(&peer),
                 sizeof peer)
        != ssize_t(request.size()))
        return false;

    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // ppoll, not poll: in whole milliseconds a 1 ms budget would round to 0 or 2.
        const timespec wait{time_t(left.count() / 1'000'000'000), long(left.count() % 1'000'000'000)};
        pollfd ready{socket.fd(), POLLIN, 0};
        const int n = ::ppoll(&ready, 1, &wait, nullptr);
        if (n < 0 && errno != EINTR)
            return false;
        if (n <= 0)
            continue;
        if ((ready.revents & POLLERR) && errorQuotes(socket.fd(), echo))
            return true;
        if (ready.revents & POLLIN) {
            const ssize_t got = ::recv(socket.fd(), reply.data(), reply.size(), MSG_DONTWAIT);
            if (got > 0 && IcmpPacket::answers({reply.data(), std::size_t(got)}, socket.type(), echo))
                return true;
        }
    }
}

std::unique_ptr<IcmpEchoer> makeIcmpEchoer(IcmpSockets allowed)
{
    return std::make_unique<IcmpSocketEchoer>(allowed);
}
