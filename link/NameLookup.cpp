#include "link/NameLookup.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Shared by the caller and the lookup thread; whichever lets go last frees it.
struct Pending {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::optional<in_addr> address;
};

} // namespace

std::optional<in_addr> firstIPv4(const std::string &name)
{
#ifdef _WIN32
    // The thread may outlive whoever started Windows Sockets for the probe.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return std::nullopt;
#endif
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM; // one entry per address, not one per socket type
    addrinfo *found = nullptr;
    std::optional<in_addr> address;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0 && found) {
        address = reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr;
        ::freeaddrinfo(found);
    }
#ifdef _WIN32
    WSACleanup();
#endif
    return address;
}

std::optional<in_addr> lookupIPv4(const std::string &name, std::chrono::milliseconds limit,
                                  const NameResolver &resolve)
{
    auto pending = std::make_shared<Pending>();
    try {
        std::thread([pending, name, resolve] {
            const std::optional<in_addr> address = resolve(name);
            const std::lock_guard lock(pending->mutex);
            pending->address = address;
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error &) {
        return std::nullopt; // no thread to be had: no address either
    }
    std::unique_lock lock(pending->mutex);
    if (!pending->done.wait_for(lock, limit, [&] { return pending->finished; }))
        return std::nullopt;
    return pending->address;
}
