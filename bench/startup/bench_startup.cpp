// Runs startup_real, startup_bare and startup_bare_curl as separate
// processes, in rotation, and prints wall time (spawn to reaped) and peak
// RSS of each.
//   bench_startup [--runs N] [--platform offscreen|xcb]
// For xcb, run it under xvfb-run.
#include "bench/common/Figures.h"
#include "bench/common/ProcessStats.h"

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
    const std::string bareCurl = sibling("startup_bare_curl");
    char dumpTemplate[] = "/tmp/korvane-widgets-XXXXXX";
    const int fd = ::mkstemp(dumpTemplate);
    if (fd < 0)
        return 2;
    ::close(fd);
    const std::string dump = dumpTemplate;

    // The dump is made by the real window of this very build, so the bare
    // side cannot drift from it. This run doubles as a warm-up.
    if (!check(runChild({real, "--dump", dump}), "startup_real --dump")
        || !check(runChild({bare, dump}), "startup_bare") || !check(runChild({bareCurl, dump}), "startup_bare_curl"))
        return 1;

    struct Side {
        std::vector<std::string> argv;
        const char *name;
        std::vector<double> ms, rssMiB;
    };
    Side sides[] = {{{real}, "startup_real", {}, {}},
                    {{bare, dump}, "startup_bare", {}, {}},
                    {{bareCurl, dump}, "startup_bare_curl", {}, {}}};
    constexpr int kSides = 3;
    for (int i = 0; i < runs; ++i) {
        // Rotate which goes first, so that none always follows another.
        for (int k = 0; k < kSides; ++k) {
            Side &side = sides[(i + k) % kSides];
            const ChildRun run = runChild(side.argv);
            if (!check(run, side.name))
                return 1;
            side.ms.push_back(run.wallMs);
            side.rssMiB.push_back(double(run.maxRssKiB) / 1024.0);
        }
    }
    std::filesystem::remove(dump);

    const std::string tag = " (" + platform + ", " + std::to_string(runs) + " runs each)";
    // The yardstick links the libraries the program does; without them, for comparison.
    printRatio("startup wall time" + tag, spread(sides[0].ms), "bare Qt + libcurl, Qt Charts, Qt Serial Port linked",
               spread(sides[2].ms), "ms", 1.05, 1);
    printRatio("startup peak RSS" + tag, spread(sides[0].rssMiB), "bare Qt + libcurl, Qt Charts, Qt Serial Port linked",
               spread(sides[2].rssMiB), "MiB", 1.05, 1);
    printRatio("startup wall time" + tag, spread(sides[0].ms), "bare Qt", spread(sides[1].ms), "ms", 0, 1);
    printRatio("startup peak RSS" + tag, spread(sides[0].rssMiB), "bare Qt", spread(sides[1].rssMiB), "MiB", 0, 1);
    return 0;
}
