#pragma once

#include "link/IcmpEchoer.h"
#include "link/NameLookup.h"

// Echo through the system's ICMP helper (IcmpSendEcho), with a handle of its
// own for every probe. Windows Sockets stay started while the echoer lives.
class IcmpWinEchoer : public IcmpEchoer
{
public:
    // Looks names up in `names` (the program's probe lookups unless given),
    // waiting at most `limit`.
    explicit IcmpWinEchoer(NameLookup *names = nullptr, std::chrono::milliseconds limit = kLookupLimit);
    ~IcmpWinEchoer() override;
    IcmpWinEchoer(const IcmpWinEchoer &) = delete;
    IcmpWinEchoer &operator=(const IcmpWinEchoer &) = delete;

    // A lookup still running after the limit is left to finish on its own.
    Address resolve(const QString &host, Cancel *cancel = nullptr) override;
    Echo echo(in_addr to, int payloadSize, std::chrono::microseconds timeout) override;

private:
    NameLookup *m_names;
    std::chrono::milliseconds m_limit;
    bool m_winsock = false;
};
