#pragma once

#include "net/UniqueFd.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

// The simulator as a process of its own on a port it picks, its standard
// output a pipe that the caller reads, drains or leaves unread. POSIX only.
class BoardProcess
{
public:
    explicit BoardProcess(const char *executable)
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) < 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            // Where AddressSanitizer is built in, it keeps freed memory aside
            // for a while, which would hide what the board itself keeps.
            const char *asan = ::getenv("ASAN_OPTIONS");
            const std::string options
                = std::string(asan ? asan : "") + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
            ::setenv("ASAN_OPTIONS", options.c_str(), 1);
            ::execl(executable, executable, "--port", "0", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        m_out.reset(out[0]);
        // Its first line says where it listens: "Listening on 127.0.0.1:PORT".
        std::string first;
        char c;
        while (first.size() < 200 && ::read(m_out.get(), &c, 1) == 1 && c != '\n')
            first += c;
        port = std::uint16_t(std::atoi(first.substr(first.rfind(':') + 1).c_str()));
    }
    ~BoardProcess() { stop(); }

    // Ends the board; its output then reads as ended, the pipe still open.
    void stop()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    BoardProcess(const BoardProcess &) = delete;
    BoardProcess &operator=(const BoardProcess &) = delete;

    // The read end of its standard output.
    int output() const { return m_out.get(); }

    // Resident memory, from /proc.
    long rssKiB() const
    {
        std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmRSS:", 0) == 0)
                return std::stol(line.substr(6));
        }
        return -1;
    }

    std::uint16_t port = 0;

private:
    pid_t m_pid = -1;
    UniqueFd m_out;
};
