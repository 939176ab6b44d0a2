#pragma once

#ifdef _WIN32
#include "tests/support/SilentResolverWin.h"
#else

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// A name server on 127.0.0.1:53 that takes every query and never answers,
// and /etc/resolv.conf naming only it, for this thread and the threads it
// starts. Enter a LoopbackOnly namespace first. The thread stays in a mount
// namespace of its own (threads it started may still share its file system
// view, which rules out going back); the file is unmounted on destruction.
class SilentResolver
{
public:
    SilentResolver()
    {
        static const char kConf[] = "nameserver 127.0.0.1\noptions timeout:30 attempts:1\n";
        const int conf = ::mkstemp(m_conf);
        m_created = conf >= 0;
        const bool written = conf >= 0 && ::write(conf, kConf, std::strlen(kConf)) == ssize_t(std::strlen(kConf));
        if (conf >= 0)
            ::close(conf);
        if (!written)
            return;
        // Private first: the bind mount must not show outside this namespace.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        if (::mount(m_conf, "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0)
            return;
        m_mounted = true;
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(53);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Bound and never read: queries queue up unanswered, and no port
        // unreachable tells the resolver to stop waiting.
        m_ready = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    }
    ~SilentResolver()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (m_mounted)
            ::umount2("/etc/resolv.conf", MNT_DETACH);
        if (m_created)
            ::unlink(m_conf);
    }
    SilentResolver(const SilentResolver &) = delete;
    SilentResolver &operator=(const SilentResolver &) = delete;

    bool ready() const { return m_ready; }

private:
    char m_conf[32] = "/tmp/korvane-resolv-XXXXXX";
    int m_fd = -1;
    bool m_created = false;
    bool m_mounted = false;
    bool m_ready = false;
};

// A name that only the name server knows.
inline constexpr char kNameOnlyDnsKnows[] = "board.korvane.test";

#define ENTER_SILENT_RESOLVER()                                                                                        \
    SilentResolver resolver_;                                                                                          \
    if (!resolver_.ready())                                                                                            \
        QSKIP("needs a mount namespace of its own to point resolv.conf at 127.0.0.1 (root or CAP_SYS_ADMIN)");

#endif
