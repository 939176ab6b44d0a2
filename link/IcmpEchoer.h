#pragma once

#include "link/IcmpSocket.h"

#include <QString>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include <chrono>
#include <memory>
#include <optional>

// The platform's side of one probe: the host's address and one echo to it.
// On Linux that is ICMP sockets; a Windows build would put gethostbyname and
// IcmpSendEcho behind the same two calls.
class IcmpEchoer
{
public:
    virtual ~IcmpEchoer() = default;

    // The host's first IPv4 address, or none.
    virtual std::optional<in_addr> resolve(const QString &host) = 0;
    // Sends one echo request to `to`; true when it is answered within `timeout`.
    virtual bool echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) = 0;
};

// The echoer of this platform, limited to the `allowed` sockets.
std::unique_ptr<IcmpEchoer> makeIcmpEchoer(IcmpSockets allowed = IcmpSockets::Any);
