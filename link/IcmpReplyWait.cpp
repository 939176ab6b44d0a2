#include "link/IcmpReplyWait.h"

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

namespace {

using Wall = std::chrono::system_clock;
using Steady = std::chrono::steady_clock;

struct Received {
    std::size_t size = 0;
    std::optional<Wall::time_point> stamp; // when the kernel queued it
    bool fromNetwork = true;               // false for an error made on this machine
    // The sender; for an error queue entry, where the packet in error went.
    in_addr peer {};
};

// One packet, or one entry of the error queue, without waiting.
std::optional<Received> receive(int fd, std::vector<std::uint8_t> &buffer, int flags)
{
    alignas(cmsghdr) char control[256];
    iovec iov {buffer.data(), buffer.size()};
    sockaddr_in peer {};
    msghdr msg {};
    msg.msg_name = &peer;
    msg.msg_namelen = sizeof peer;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t got = ::recvmsg(fd, &msg, flags | MSG_DONTWAIT);
    if (got < 0)
        return std::nullopt;
    Received r;
    r.size = std::min(std::size_t(got), buffer.size());
    if (msg.msg_namelen >= sizeof peer && peer.sin_family == AF_INET)
        r.peer = peer.sin_addr;
    for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts;
            std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
            r.stamp = Wall::time_point(std::chrono::duration_cast<Wall::duration>(
                std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec)));
        } else if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_RECVERR) {
            sock_extended_err error;
            std::memcpy(&error, CMSG_DATA(c), sizeof error);
            r.fromNetwork = error.ee_origin == SO_EE_ORIGIN_ICMP;
        }
    }
    return r;
}

} // namespace

bool awaitIcmpReply(const IcmpSocket &socket, IcmpPacket::Echo echo, in_addr to, std::size_t sentSize,
                    std::chrono::microseconds timeout)
{
    const Steady::time_point deadline = Steady::now() + timeout;
    // Arrival stamps come from the wall clock.
    const Wall::time_point wallDeadline = Wall::now() + timeout;
    const auto inTime
        = [&](const Received &r) { return r.stamp ? *r.stamp <= wallDeadline : Steady::now() <= deadline; };

    // Room for a reply behind the largest IP header, and for an error that
    // quotes up to a full Ethernet frame. Freed on every way out.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(sentSize + IcmpPacket::kMaxIpHeaderSize, 1600));
    for (;;) {
        const auto left = std::max(deadline - Steady::now(), Steady::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        // ppoll, not poll: whole milliseconds would make 1 ms into 0 or 2.
        // Past the deadline it still looks, without waiting, at what is queued.
        const timespec wait {time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
        pollfd ready {socket.fd(), POLLIN, 0};
        const int n = ::ppoll(&ready, 1, &wait, nullptr);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A hang-up or a bad descriptor would report ready for ever.
        if (!(ready.revents & (POLLIN | POLLERR)))
            return false;

        bool late = false;
        if (ready.revents & POLLERR) {
            // Only ping sockets queue errors (IP_RECVERR); the entry is our echo
            // as sent, and its address where it went.
            if (const auto r = receive(socket.fd(), buffer, MSG_ERRQUEUE)) {
                if (!inTime(*r))
                    late = true;
                else if (r->fromNetwork && IcmpPacket::quotes({buffer.data(), r->size}, echo, to, r->peer))
                    return true;
            } else {
                // An error left pending without an entry: take it, or ppoll spins.
                int error = 0;
                socklen_t size = sizeof error;
                ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size);
            }
        }
        if (ready.revents & POLLIN) {
            if (const auto r = receive(socket.fd(), buffer, 0)) {
                if (!inTime(*r))
                    late = true;
                else if (IcmpPacket::answers({buffer.data(), r->size}, socket.type(), echo, to, r->peer))
                    return true;
            }
        }
        // Everything queued behind a late packet is later still.
        if (late)
            return false;
    }
}
