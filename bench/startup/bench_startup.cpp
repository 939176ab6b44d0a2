// Runs startup_real and startup_bare as separate processes, alternating,
// and prints wall time (spawn to reaped) and peak RSS of each.
//   bench_startup [--runs N] [--platform offscreen|xcb]
// For xcb, run it under xvfb-run.
#include "Figures.h"
#include "ProcessStats.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string sibling(const char *name)
{
    return (std::filesystem::canonical("/proc/self/exe").parent_path() / name).string();
}

bool check(const ChildRun &run, const char *what)
{
    if (run.exitCode == 0)
        return true;
    std::fprintf(stderr, "bench_startup: %s failed (exit %d)\n", what, run.exitCode);
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 30;
    std::string platform = "offscreen";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--runs")
            runs = std::max(20, std::atoi(argv[i + 1]));
        else if (opt == "--platform")
            platform = argv[i + 1];
    }
    ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    if (platform == "xcb" && !std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_startup: xcb needs a display; run under xvfb-run -a\n");
        return 2;
    }

    const std::string real = sibling("startup_real");
    const std::string bare = sibling("startup_bare");
    char dumpTemplate[] = "/tmp/korvane-widgets-XXXXXX";
    const int fd = ::mkstemp(dumpTemplate);
    if (fd < 0)
        return 2;
    ::close(fd);
    const std::string dump = dumpTemplate;

    // The dump is made by the real window of this very build, so the bare
    // side cannot drift from it. This run doubles as a warm-up.
    if (!check(runChild({real, "--dump", dump}), "startup_real --dump")
        || !check(runChild({bare, dump}), "startup_bare"))
        return 1;

    std::vector<double> realMs, bareMs, realRss, bareRss;
    for (int i = 0; i < runs; ++i) {
        // Alternate which goes first, so neither always follows the other.
        for (int k = 0; k < 2; ++k) {
            const bool realNow = (i + k) % 2 == 0;
            const ChildRun run = realNow ? runChild({real}) : runChild({bare, dump});
            if (!check(run, realNow ? "startup_real" : "startup_bare"))
                return 1;
            (realNow ? realMs : bareMs).push_back(run.wallMs);
            (realNow ? realRss : bareRss).push_back(run.maxRssKiB / 1024.0);
        }
    }
    std::filesystem::remove(dump);

    const std::string tag = " (" + platform + ", " + std::to_string(runs) + " runs each)";
    printRatio("startup wall time" + tag, spread(realMs), "bare Qt", spread(bareMs), "ms", 1.15, 1);
    printRatio("startup peak RSS" + tag, spread(realRss), "bare Qt", spread(bareRss), "MiB", 1.10, 1);
    return 0;
}
