#pragma once

#include "IcmpEchoer.h"

#include <functional>
#include <string>

// Echo through the system's ICMP helper (IcmpSendEcho), with a handle of its
// own for every probe. Windows Sockets stay started while the echoer lives.
class IcmpWinEchoer : public IcmpEchoer
{
public:
    // The name service's first IPv4 address for a name; it may block.
    using Lookup = std::function<std::optional<in_addr>(const std::string &name)>;

    static constexpr std::chrono::seconds kLookupLimit{5};

    IcmpWinEchoer();
    // Looks names up through `lookup`, still bounded by `limit`.
    explicit IcmpWinEchoer(Lookup lookup, std::chrono::milliseconds limit = kLookupLimit);
    ~IcmpWinEchoer() override;
    IcmpWinEchoer(const IcmpWinEchoer &) = delete;
    IcmpWinEchoer &operator=(const IcmpWinEchoer &) = delete;

    // A dotted IPv4 literal converts as it stands; a name is looked up, and a
    // lookup still running after the limit is left to finish on its own.
    std::optional<in_addr> resolve(const QString &host) override;
    bool echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) override;

    // getaddrinfo's first IPv4 address.
    static std::optional<in_addr> systemLookup(const std::string &name);

private:
    Lookup m_lookup;
    std::chrono::milliseconds m_limit;
    bool m_winsock = false;
};
