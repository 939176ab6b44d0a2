#include "link/IcmpSocketEchoer.h"

#include "link/IcmpPacket.h"
#include "link/IcmpReplyWait.h"
#include "link/NameLookup.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <vector>

namespace {

std::uint16_t nextSequence()
{
    static std::atomic<std::uint16_t> last {0};
    return ++last;
}

// Raw sockets see everyone's replies; the process id tells ours apart.
// Datagram sockets get an identifier from the kernel instead.
std::uint16_t rawIdentifier()
{
    return std::uint16_t(::getpid());
}

} // namespace

IcmpEchoer::Address IcmpSocketEchoer::resolve(const QString &host, Cancel *cancel)
{
    const QByteArray text = host.toUtf8();
    // An empty box names no host (the classic resolver would take it for this
    // machine), and a name cut short by a NUL would be another name.
    if (text.isEmpty() || text.contains('\0'))
        return {};
    // inet_aton takes the dotted forms the classic resolver converts without
    // asking anyone ("127.1" too), but also ignores whatever follows a space.
    in_addr address {};
    const bool spaced = std::any_of(text.begin(), text.end(), [](char c) { return std::isspace(uchar(c)); });
    if (!spaced && ::inet_aton(text.constData(), &address))
        return {NameLookup::Outcome::Found, address};
    return lookup(text.constData(), cancel);
}

IcmpEchoer::Address IcmpSocketEchoer::lookup(const char *name, Cancel *cancel)
{
    const NameLookup::Answer answer = m_names->find(name, m_lookupLimit, cancel);
    for (const IpAddress &a : answer.addresses) {
        if (a.family == AF_INET)
            return {NameLookup::Outcome::Found, a.v4};
    }
    return {answer.outcome == NameLookup::Outcome::Found ? NameLookup::Outcome::NotFound : answer.outcome, {}};
}

IcmpEchoer::Echo IcmpSocketEchoer::echo(in_addr to, int payloadSize, std::chrono::microseconds timeout)
{
    const IcmpSocket socket = IcmpSocket::open(m_allowed);
    if (!socket)
        return Echo::NoSocket;

    const IcmpPacket::Echo echo {rawIdentifier(), nextSequence()};
    const std::vector<std::uint8_t> request = IcmpPacket::echoRequest(echo, payloadSize);
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_addr = to;
    const ssize_t sent = ::sendto(socket.fd(), request.data(), request.size(), 0,
                                  reinterpret_cast<const sockaddr *>(&peer), sizeof peer);
    if (sent != ssize_t(request.size()))
        return Echo::SendFailed;
    return awaitIcmpReply(socket, echo, to, request.size(), timeout) ? Echo::Answered : Echo::TimedOut;
}

std::unique_ptr<IcmpEchoer> makeIcmpEchoer(IcmpSockets allowed)
{
    return std::make_unique<IcmpSocketEchoer>(allowed);
}
