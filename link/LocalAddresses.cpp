/*
 * Collects the IPv4 addresses of interfaces that are up, with one implementation for Windows and
 * one for getifaddrs systems. Both walk a linked list from the system and convert each address to
 * host byte order; if the system call fails, the result is an empty list.
 */
#include "link/LocalAddresses.h"

#ifdef _WIN32
// First: the others take its types.
#include <winsock2.h>

#include <ws2tcpip.h>
#include <iphlpapi.h>

#include <vector>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

#ifdef _WIN32

QList<quint32> localIpv4Addresses()
{
    QList<quint32> addresses;
    constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    // The list may grow between the call that sizes it and the one that fills it.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG status = ERROR_BUFFER_OVERFLOW;
    // The status starts as an overflow so that the first pass runs. A call that finds the buffer
    // too small writes the needed size to `size`, and the next pass grows the buffer to it, for
    // three tries at most.
    for (int attempt = 0; attempt < 3 && status == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        status = GetAdaptersAddresses(AF_INET, kFlags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()),
                                      &size);
    }
    if (status != NO_ERROR)
        return addresses;
    // The records and the addresses they point to lie inside `buffer`, which must stay unchanged
    // during the walk.
    for (auto *adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data()); adapter; adapter = adapter->Next) {
        if (adapter->OperStatus != IfOperStatusUp)
            continue;
        for (auto *unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
            const sockaddr *address = unicast->Address.lpSockaddr;
            if (address && address->sa_family == AF_INET)
                addresses.append(ntohl(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr));
        }
    }
    return addresses;
}

#else

QList<quint32> localIpv4Addresses()
{
    QList<quint32> addresses;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        // An interface may have no address at all, so the null test must come before the family is
        // read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        addresses.append(ntohl(reinterpret_cast<const sockaddr_in *>(entry->ifa_addr)->sin_addr.s_addr));
    }
    ::freeifaddrs(list);
    return addresses;
}

#endif
