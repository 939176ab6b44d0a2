#pragma once

#include "link/IcmpEchoer.h"

// Echo over a Linux ICMP socket, opened and closed by every probe.
class IcmpSocketEchoer : public IcmpEchoer
{
public:
    // A name's lookup is waited for at most `lookupLimit`, in `names`
    // (the program's probe lookups unless given).
    explicit IcmpSocketEchoer(IcmpSockets allowed = IcmpSockets::Any,
                              std::chrono::milliseconds lookupLimit = kLookupLimit, NameLookup *names = nullptr)
        : m_allowed(allowed)
        , m_lookupLimit(lookupLimit)
        , m_names(names ? names : &NameLookup::forProbe())
    { }

    // A lookup still running after the limit is left to finish on its own.
    Address resolve(const QString &host, Cancel *cancel = nullptr) override;
    Echo echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) override;

protected:
    // The name service's first IPv4 address for `name`, within the limit.
    virtual Address lookup(const char *name, Cancel *cancel);

private:
    IcmpSockets m_allowed;
    std::chrono::milliseconds m_lookupLimit;
    NameLookup *m_names;
};
