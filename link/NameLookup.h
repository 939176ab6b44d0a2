#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#endif

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Cancel;

// One address of a name, of either family.
struct IpAddress {
    int family = AF_INET; // AF_INET or AF_INET6
    in_addr v4 {};
    in6_addr v6 {};

    static IpAddress ipv4(in_addr a);
    static IpAddress ipv6(const in6_addr &a);
    std::string text() const; // "127.0.0.1", "::1"
    friend bool operator==(const IpAddress &a, const IpAddress &b);
};

// What the name service says of a name; it may block for long.
using NameResolver = std::function<std::vector<IpAddress>(const std::string &name)>;

// getaddrinfo's addresses for `name` of `family` (AF_INET, AF_INET6 or
// AF_UNSPEC for both), in its order, each once.
std::vector<IpAddress> systemAddresses(const std::string &name, int family);

// Name lookups of one kind, at most one at a time. getaddrinfo cannot be
// stopped, so a caller waits only as long as it is willing to and then goes;
// the lookup goes on in its thread, which ends when the name service answers.
// That thread is the only one: a later call for the same name takes its
// answer, a call for another name waits for it to end first (within its own
// limit) and only then starts its own. The thread holds nothing but state
// it shares with this object, freed by whichever lets go last; at exit it is
// left running inside the name service, touching no freed memory, and ends
// with the process.
class NameLookup
{
public:
    enum class Outcome { Found, NotFound, TimedOut, Cancelled };
    struct Answer {
        Outcome outcome = Outcome::NotFound;
        std::vector<IpAddress> addresses; // when Found: never empty
    };

    explicit NameLookup(NameResolver resolve);
    ~NameLookup();
    NameLookup(const NameLookup &) = delete;
    NameLookup &operator=(const NameLookup &) = delete;

    // `name`'s addresses, waited for at most `limit`; `cancel` ends the wait
    // at once. A thread that cannot be had gives NotFound.
    Answer find(const std::string &name, std::chrono::milliseconds limit, Cancel *cancel = nullptr);

    // Whether a lookup is still running (for tests).
    bool busy() const;

    // The program's two kinds, never destroyed: the exchange's, of both
    // families, and the probe's, IPv4 only.
    static NameLookup &forExchange();
    static NameLookup &forProbe();

private:
    struct Job;
    struct State;
    std::shared_ptr<State> m_state;
};
