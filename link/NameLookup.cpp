/*
 * Turns names into addresses with a blocking resolver, run in a detached thread so that callers
 * can give up early. find() either joins the running job or starts one, then sleeps on a condition
 * variable until the job is done, the deadline passes or the caller cancels. One mutex guards the
 * running job and its answer, and shared pointers keep both alive for the thread after its callers
 * have left.
 */
#include "link/NameLookup.h"

#include "link/Cancel.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

IpAddress IpAddress::ipv4(in_addr a)
{
    IpAddress r;
    r.family = AF_INET;
    r.v4 = a;
    return r;
}

IpAddress IpAddress::ipv6(const in6_addr &a)
{
    IpAddress r;
    r.family = AF_INET6;
    r.v6 = a;
    return r;
}

std::string IpAddress::text() const
{
    // Large enough for either family, and zeroed so that a failed conversion yields an empty
    // string.
    char buffer[INET6_ADDRSTRLEN] = {};
    if (family == AF_INET6)
        inet_ntop(AF_INET6, &v6, buffer, sizeof buffer);
    else
        inet_ntop(AF_INET, &v4, buffer, sizeof buffer);
    return buffer;
}

bool operator==(const IpAddress &a, const IpAddress &b)
{
    if (a.family != b.family)
        return false;
    // Compares only the member that the family selects; the other one carries no meaning.
    return a.family == AF_INET6 ? std::memcmp(&a.v6, &b.v6, sizeof a.v6) == 0
                                : std::memcmp(&a.v4, &b.v4, sizeof a.v4) == 0;
}

std::vector<IpAddress> systemAddresses(const std::string &name, int family)
{
#ifdef _WIN32
    // The lookup's thread may outlive whoever started Windows Sockets.
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
        return {};
#endif
    addrinfo hints {};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM; // one entry per address, not one per socket type
    addrinfo *found = nullptr;
    std::vector<IpAddress> addresses;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) == 0) {
        for (const addrinfo *a = found; a; a = a->ai_next) {
            IpAddress address;
            if (a->ai_family == AF_INET)
                address = IpAddress::ipv4(reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr);
            else if (a->ai_family == AF_INET6)
                address = IpAddress::ipv6(reinterpret_cast<const sockaddr_in6 *>(a->ai_addr)->sin6_addr);
            else
                continue;
            // A linear search keeps the resolver's order, which sorting would lose; find()'s
            // callers may take the first match.
            if (std::find(addresses.begin(), addresses.end(), address) == addresses.end())
                addresses.push_back(address);
        }
        ::freeaddrinfo(found);
    }
#ifdef _WIN32
    // Balances the successful WSAStartup above; Windows counts these calls per process.
    WSACleanup();
#endif
    return addresses;
}

// One question and its answer. The name is set before the job is shared and stays fixed; `done`
// and `addresses` are written under the state's mutex.
struct NameLookup::Job {
    std::string name;
    bool done = false;
    std::vector<IpAddress> addresses;
};

// Shared by the object, its callers and the lookup's thread.
struct NameLookup::State {
    // Set in the constructor, before a lookup can start, and only read afterwards, so the thread
    // calls it without the mutex.
    NameResolver resolve;
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<Job> running; // the one lookup under way, if any
};

NameLookup::NameLookup(NameResolver resolve)
    : m_state(std::make_shared<State>())
{
    m_state->resolve = std::move(resolve);
}

NameLookup::~NameLookup() = default;

bool NameLookup::busy() const
{
    const std::lock_guard lock(m_state->mutex);
    return m_state->running != nullptr;
}

NameLookup::Answer NameLookup::find(const std::string &name, std::chrono::milliseconds limit, Cancel *cancel)
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers both waits below: with a limit of 5000 ms, 3000 ms spent on another
    // name's lookup leave 2000 ms for this one. A negative limit counts as zero.
    const Clock::time_point deadline = Clock::now() + std::max(limit, std::chrono::milliseconds(0));
    const std::shared_ptr<State> state = m_state;
    // Taking the mutex keeps the notice from falling between a waiter's cancelled() check and its
    // sleep. The hook is declared before the lock, so the mutex is released before the hook is
    // destroyed.
    const CancelHook hook(cancel, [state] {
        const std::lock_guard lock(state->mutex);
        state->changed.notify_all();
    });

    std::unique_lock lock(state->mutex);
    std::shared_ptr<Job> job;
    for (;;) {
        if (hook.cancelled())
            return {Outcome::Cancelled, {}};
        if (state->running && state->running->name == name) {
            job = state->running; // the same question: its answer will do
            break;
        }
        if (!state->running) {
            job = std::make_shared<Job>();
            job->name = name;
            try {
                std::thread([state, job] {
                    std::vector<IpAddress> addresses;
                    try {
                        // Called without the mutex, so that callers can time out or cancel while
                        // the resolver blocks.
                        addresses = state->resolve(job->name);
                    } catch (...) {
                        addresses.clear(); // out of memory on the way: no address
                    }
                    const std::lock_guard lock(state->mutex);
                    job->addresses = std::move(addresses);
                    job->done = true;
                    if (state->running == job)
                        state->running = nullptr;
                    // Wakes all waiters, because some want this answer and others want the free
                    // slot for another name.
                    state->changed.notify_all();
                }).detach();
            } catch (const std::system_error &) {
                return {Outcome::NotFound, {}}; // no thread to be had: no address either
            }
            // The mutex has been held since before the thread started, so even an instant answer
            // is recorded after this line. Otherwise a finished job could stay in `running` and
            // hold up other names.
            state->running = job;
            break;
        }
        // Another name's lookup still hangs: wait for it to end, within our limit.
        if (state->changed.wait_until(lock, deadline) == std::cv_status::timeout && Clock::now() >= deadline)
            return {Outcome::TimedOut, {}};
    }
    while (!job->done) {
        if (hook.cancelled())
            return {Outcome::Cancelled, {}};
        // An answer that arrives just as the wait times out is still taken, since `done` is
        // checked again under the mutex.
        if (state->changed.wait_until(lock, deadline) == std::cv_status::timeout && !job->done)
            return {Outcome::TimedOut, {}};
    }
    if (job->addresses.empty())
        return {Outcome::NotFound, {}};
    // The addresses are copied, not moved out, because other callers may be sharing this job.
    return {Outcome::Found, job->addresses};
}

NameLookup &NameLookup::forExchange()
{
    // Never destroyed: a lookup's thread may still be running at exit.
    static NameLookup *const lookup
        = new NameLookup([](const std::string &name) { return systemAddresses(name, AF_UNSPEC); });
    return *lookup;
}

// Holds a state separate from forExchange()'s, so a hanging exchange lookup does not delay a
// probe.
NameLookup &NameLookup::forProbe()
{
    static NameLookup *const lookup
        = new NameLookup([](const std::string &name) { return systemAddresses(name, AF_INET); });
    return *lookup;
}
