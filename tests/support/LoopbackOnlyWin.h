#pragma once

// On Windows a test cannot make a network namespace of its own; under Wine
// the whole Windows test run is already in one (scripts/test-windows.sh).
// So this only checks that the machine has loopback alone, and skips the
// case anywhere else. The echo setting is the namespace's, shared by every
// test of the run: a test that sets it runs on its own (RUN_SERIAL).

#include <QTest>

#include <winsock2.h>
#include <iphlpapi.h>

#include <cstdio>
#include <string>
#include <vector>

class LoopbackOnly
{
public:
    struct Setup {
        bool loopbackUp = true;
        bool pingGroupOpen = true; // Windows lets everyone ping
        bool echoIgnored = false;  // the system answers no echo request
    };

    explicit LoopbackOnly(Setup setup)
    {
        // Bringing loopback down is not for a Windows process to do.
        m_ready = setup.loopbackUp && onlyLoopback()
            && (!setup.echoIgnored || (readSysctl(kEchoIgnored, m_savedEcho) && writeSysctl(kEchoIgnored, "1")));
        m_restoreEcho = m_ready && setup.echoIgnored;
    }
    ~LoopbackOnly()
    {
        if (m_restoreEcho)
            writeSysctl(kEchoIgnored, m_savedEcho.c_str());
    }
    LoopbackOnly(const LoopbackOnly &) = delete;
    LoopbackOnly &operator=(const LoopbackOnly &) = delete;
    bool ready() const { return m_ready; }

private:
    static constexpr const char *kEchoIgnored = "icmp_echo_ignore_all";

    // No interface but loopback is up.
    static bool onlyLoopback()
    {
        ULONG size = 16 * 1024;
        std::vector<char> buffer(size);
        auto *list = reinterpret_cast<IP_ADAPTER_ADDRESSES *>(buffer.data());
        if (GetAdaptersAddresses(AF_UNSPEC, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr, list, &size)
            != NO_ERROR)
            return false;
        bool loopback = false;
        for (auto *a = list; a; a = a->Next) {
            if (a->OperStatus != IfOperStatusUp)
                continue;
            if (a->IfType != IF_TYPE_SOFTWARE_LOOPBACK)
                return false;
            loopback = true;
        }
        return loopback;
    }

    // The kernel's setting, where the system is Wine on Linux: its files
    // show through as drive Z:. Elsewhere there is none, and the case skips.
    static std::string sysctlPath(const char *name) { return std::string("Z:\\proc\\sys\\net\\ipv4\\") + name; }
    static bool readSysctl(const char *name, std::string &value)
    {
        std::FILE *f = std::fopen(sysctlPath(name).c_str(), "rb");
        char line[64] = {};
        const bool read = f && std::fgets(line, sizeof line, f);
        if (f)
            std::fclose(f);
        value = line;
        while (!value.empty() && (value.back() == '\n' || value.back() == '\r'))
            value.pop_back();
        return read && !value.empty();
    }
    static bool writeSysctl(const char *name, const char *value)
    {
        // Binary: the kernel takes no carriage return.
        std::FILE *f = std::fopen(sysctlPath(name).c_str(), "wb");
        const bool written = f && std::fputs(value, f) >= 0;
        return (f && std::fclose(f) == 0) && written;
    }

    bool m_ready = false;
    bool m_restoreEcho = false;
    std::string m_savedEcho;
};

#define ENTER_LOOPBACK_ONLY(...)                                                                                       \
    LoopbackOnly ns_(LoopbackOnly::Setup {__VA_ARGS__});                                                               \
    if (!ns_.ready())                                                                                                  \
        QSKIP("needs a machine with loopback alone (the Windows tests under Wine in a namespace)");
