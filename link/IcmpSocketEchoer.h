#pragma once

#include "link/IcmpEchoer.h"

// Echo over a Linux ICMP socket, opened and closed by every probe.
class IcmpSocketEchoer : public IcmpEchoer
{
public:
    static constexpr std::chrono::seconds kLookupLimit{5};

    // A name's lookup is waited for at most `lookupLimit`.
    explicit IcmpSocketEchoer(IcmpSockets allowed = IcmpSockets::Any,
                              std::chrono::milliseconds lookupLimit = kLookupLimit)
        : m_allowed(allowed)
        , m_lookupLimit(lookupLimit)
    {
    }

    // A dotted IPv4 literal converts as it stands; anything else is looked up,
    // and a lookup still running after the limit is left to finish on its own.
    std::optional<in_addr> resolve(const QString &host) override;
    bool echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) override;

protected:
    // The name service's first IPv4 address for `name`, within the limit.
    virtual std::optional<in_addr> lookup(const char *name);

private:
    IcmpSockets m_allowed;
    std::chrono::milliseconds m_lookupLimit;
};
