#pragma once

#ifdef _WIN32
#include "tests/support/LoopbackOnlyWin.h"
#else

#include <QTest>

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

// This thread in a network namespace of its own, with loopback at most, so
// that nothing a probe sends can leave the machine. Left on destruction.
class LoopbackOnly
{
public:
    struct Setup {
        bool loopbackUp = true;
        bool pingGroupOpen = true; // our group may open datagram ping sockets
        bool echoIgnored = false;  // the kernel answers no echo request
    };

    explicit LoopbackOnly(Setup setup)
    {
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_home < 0 || ::unshare(CLONE_NEWNET) != 0)
            return;
        m_entered = true;
        m_ready = (!setup.loopbackUp || bringLoopbackUp()) && (!setup.pingGroupOpen || openPingGroups())
            && (!setup.echoIgnored || writeSysctl("icmp_echo_ignore_all", "1"));
    }
    ~LoopbackOnly()
    {
        if (m_entered)
            ::setns(m_home, CLONE_NEWNET);
        if (m_home >= 0)
            ::close(m_home);
    }
    bool ready() const { return m_ready; }

private:
    static bool bringLoopbackUp()
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request {};
        std::strcpy(request.ifr_name, "lo");
        bool up = fd >= 0 && ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
        request.ifr_flags |= IFF_UP;
        up = up && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
        ::close(fd);
        return up;
    }
    // Every group; inside a user namespace only the groups it maps are
    // accepted, so then just our own.
    static bool openPingGroups()
    {
        const std::string own = std::to_string(::getgid());
        return writeSysctl("ping_group_range", "0 2147483647")
            || writeSysctl("ping_group_range", (own + " " + own).c_str());
    }

public:
    // /proc/sys/net shows the namespace of the thread that opens it.
    static bool writeSysctl(const char *name, const char *value)
    {
        const std::string path = std::string("/proc/sys/net/ipv4/") + name;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::write(fd, value, std::strlen(value)) == ssize_t(std::strlen(value));
        ::close(fd);
        return written;
    }

private:
    int m_home = -1;
    bool m_entered = false;
    bool m_ready = false;
};

#define ENTER_LOOPBACK_ONLY(...)                                                                                       \
    LoopbackOnly ns_(LoopbackOnly::Setup {__VA_ARGS__});                                                               \
    if (!ns_.ready())                                                                                                  \
        QSKIP("needs a network namespace of its own (root or CAP_SYS_ADMIN)");

#endif
