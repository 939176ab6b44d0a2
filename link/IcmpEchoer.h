#pragma once

#include "link/IcmpSocket.h"
#include "link/NameLookup.h"

#include <QString>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include <chrono>
#include <memory>

class Cancel;

// The platform's side of one probe: the host's address and one echo to it.
// On Linux that is ICMP sockets, on Windows the system's ICMP helper.
class IcmpEchoer
{
public:
    // The host's first IPv4 address, or why there is none.
    struct Address {
        NameLookup::Outcome outcome = NameLookup::Outcome::NotFound;
        in_addr address {};
        explicit operator bool() const { return outcome == NameLookup::Outcome::Found; }
        const in_addr &operator*() const { return address; }
    };
    // What became of one echo request.
    enum class Echo {
        Answered,   // within the time-out
        NoSocket,   // no ICMP socket (or helper handle) could be opened at all
        SendFailed, // the request could not be sent
        TimedOut,   // no answer within the time-out
    };

    // How long a name's lookup is waited for.
    static constexpr std::chrono::seconds kLookupLimit {5};

    virtual ~IcmpEchoer() = default;

    // A dotted IPv4 literal converts as it stands; a name is looked up,
    // within the echoer's limit, and `cancel` ends that wait at once.
    virtual Address resolve(const QString &host, Cancel *cancel = nullptr) = 0;
    // Sends one echo request to `to` and waits at most `timeout` for its answer.
    virtual Echo echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) = 0;
};

// The echoer of this platform, limited to the `allowed` sockets.
std::unique_ptr<IcmpEchoer> makeIcmpEchoer(IcmpSockets allowed = IcmpSockets::Any);
