#pragma once

#include "IcmpEchoer.h"

// Echo over a Linux ICMP socket, opened and closed by every probe.
class IcmpSocketEchoer : public IcmpEchoer
{
public:
    explicit IcmpSocketEchoer(IcmpSockets allowed = IcmpSockets::Any) : m_allowed(allowed) {}

    // A dotted IPv4 literal converts as it stands; anything else is looked up.
    std::optional<in_addr> resolve(const QString &host, std::chrono::milliseconds limit) override;
    bool echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) override;

protected:
    // The name service's first IPv4 address for `name`, within `limit`.
    virtual std::optional<in_addr> lookup(const char *name, std::chrono::milliseconds limit);

private:
    IcmpSockets m_allowed;
};
