/*
 * Reads this process's descriptor count and memory figures from /proc, and runs child processes to
 * measure them from outside. The readers return -1 when their /proc entry can't be opened. For the
 * peak of one piece of work, resetPeakRss() goes before it and peakRssKiB() after. runChild() is
 * independent of these: it spawns, drains the output, then reaps.
 */
#include "bench/common/ProcessStats.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

extern char **environ;

namespace {

long statusField(const char *name)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long value = -1;
    const size_t len = std::strlen(name);
    while (std::fgets(line, sizeof line, f)) {
        // The colon makes the name match whole; from "VmRSS:   1234 kB" strtol skips the blanks
        // and stops after 1234.
        if (std::strncmp(line, name, len) == 0 && line[len] == ':') {
            value = std::strtol(line + len + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

} // namespace

namespace ProcessStats {

int openFds()
{
    DIR *d = ::opendir("/proc/self/fd");
    if (!d)
        return -1;
    int n = 0;
    while (dirent *e = ::readdir(d)) {
        if (e->d_name[0] != '.')
            ++n;
    }
    ::closedir(d);
    // With 0, 1 and 2 open the loop counts 4, and 3 is returned.
    return n - 1; // the directory stream's own descriptor
}

long rssKiB()
{
    return statusField("VmRSS");
}

long peakRssKiB()
{
    return statusField("VmHWM");
}

bool resetPeakRss()
{
    const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return ok;
}

} // namespace ProcessStats

ChildRun runChild(const std::vector<std::string> &argv)
{
    ChildRun run;
    int out[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its stdout
    // does not inherit the flag.
    if (::pipe2(out, O_CLOEXEC) < 0)
        return run;
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    const int rc = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    // The parent's write end must be closed before reading, or read() would never report end of
    // file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        return run;
    }
    char buf[4096];
    ssize_t n;
    // Drained before the wait: a child blocked on a full pipe would never exit.
    while ((n = ::read(out[0], buf, sizeof buf)) > 0)
        run.output.append(buf, size_t(n));
    ::close(out[0]);
    int status = 0;
    rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.maxRssKiB = usage.ru_maxrss;
    // A child ended by a signal gives -1, the same as one that never started.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}
