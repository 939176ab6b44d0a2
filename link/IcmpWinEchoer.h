#pragma once

#include "link/IcmpEchoer.h"
#include "link/NameLookup.h"

// Echo through the system's ICMP helper (IcmpSendEcho), with a handle of its
// own for every probe. Windows Sockets stay started while the echoer lives.
class IcmpWinEchoer : public IcmpEchoer
{
public:
    using Lookup = NameResolver;

    static constexpr std::chrono::seconds kLookupLimit{5};

    // Looks names up through `lookup`, still bounded by `limit`.
    explicit IcmpWinEchoer(Lookup lookup = firstIPv4, std::chrono::milliseconds limit = kLookupLimit);
    ~IcmpWinEchoer() override;
    IcmpWinEchoer(const IcmpWinEchoer &) = delete;
    IcmpWinEchoer &operator=(const IcmpWinEchoer &) = delete;

    // A dotted IPv4 literal converts as it stands; a name is looked up, and a
    // lookup still running after the limit is left to finish on its own.
    std::optional<in_addr> resolve(const QString &host) override;
    bool echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) override;

private:
    Lookup m_lookup;
    std::chrono::milliseconds m_limit;
    bool m_winsock = false;
};
