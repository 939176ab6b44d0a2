#pragma once

#include <string>
#include <vector>

// What /proc says about this process.
namespace ProcessStats {

int openFds();       // entries of /proc/self/fd
long rssKiB();       // VmRSS
long peakRssKiB();   // VmHWM
bool resetPeakRss(); // VmHWM := VmRSS (clear_refs "5")

} // namespace ProcessStats

// One run of a child process: wall time from spawn to reaped, its own peak
// RSS (wait4), its standard output.
struct ChildRun {
    double wallMs = 0;
    long maxRssKiB = 0;
    int exitCode = -1;
    std::string output;
};

ChildRun runChild(const std::vector<std::string> &argv);
