#include "link/IcmpWinEchoer.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

struct IcmpHandle {
    HANDLE h = IcmpCreateFile();
    ~IcmpHandle()
    {
        if (h != INVALID_HANDLE_VALUE)
            IcmpCloseHandle(h);
    }
    IcmpHandle() = default;
    IcmpHandle(const IcmpHandle &) = delete;
    IcmpHandle &operator=(const IcmpHandle &) = delete;
};

} // namespace

IcmpWinEchoer::IcmpWinEchoer(NameLookup *names, std::chrono::milliseconds limit)
    : m_names(names ? names : &NameLookup::forProbe())
    , m_limit(limit)
{
    WSADATA data;
    m_winsock = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

IcmpWinEchoer::~IcmpWinEchoer()
{
    if (m_winsock)
        WSACleanup();
}

IcmpEchoer::Address IcmpWinEchoer::resolve(const QString &host, Cancel *cancel)
{
    const QByteArray text = host.toLocal8Bit();
    // An empty box names no host (the classic resolver would take it for this
    // machine), and a name cut short by a NUL would be another name.
    if (text.isEmpty() || text.contains('\0') || !m_winsock)
        return {};
    // inet_addr takes the dotted forms the classic resolver converts without
    // asking anyone ("127.1" too); its one failure value is also an address.
    const bool spaced = std::any_of(text.begin(), text.end(), [](char c) { return std::isspace(uchar(c)); });
    if (!spaced) {
        in_addr address {};
        address.s_addr = inet_addr(text.constData());
        if (address.s_addr != INADDR_NONE || text == "255.255.255.255")
            return {NameLookup::Outcome::Found, address};
    }

    const NameLookup::Answer answer = m_names->find(text.toStdString(), m_limit, cancel);
    for (const IpAddress &a : answer.addresses) {
        if (a.family == AF_INET)
            return {NameLookup::Outcome::Found, a.v4};
    }
    return {answer.outcome == NameLookup::Outcome::Found ? NameLookup::Outcome::NotFound : answer.outcome, {}};
}

IcmpEchoer::Echo IcmpWinEchoer::echo(in_addr to, int payloadSize, std::chrono::microseconds timeout)
{
    const IcmpHandle icmp;
    if (icmp.h == INVALID_HANDLE_VALUE)
        return Echo::NoSocket;
    if (payloadSize < 0 || payloadSize > 0xFFFF)
        return Echo::SendFailed;
    std::vector<char> request(std::size_t(payloadSize), 'K');
    // One reply record, the echoed payload, and the room the helper wants
    // for an error message and its own status block.
    std::vector<char> reply(sizeof(ICMP_ECHO_REPLY) + std::size_t(payloadSize) + 8 + 16);
    // Whole milliseconds; a wait shorter than one still waits one.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    const DWORD replies = IcmpSendEcho(icmp.h, to.s_addr, request.data(), WORD(payloadSize), nullptr, reply.data(),
                                       DWORD(reply.size()), DWORD(std::max<long long>(ms, 1)));
    if (replies == 0)
        return GetLastError() == IP_REQ_TIMED_OUT ? Echo::TimedOut : Echo::SendFailed;
    // An error report from a router on the way counts as an answer; an echo
    // reply counts only from the address that was probed.
    const auto *record = reinterpret_cast<const ICMP_ECHO_REPLY *>(reply.data());
    return record->Status != IP_SUCCESS || record->Address == to.s_addr ? Echo::Answered : Echo::TimedOut;
}

std::unique_ptr<IcmpEchoer> makeIcmpEchoer(IcmpSockets)
{
    return std::make_unique<IcmpWinEchoer>();
}
