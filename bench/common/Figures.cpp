/*
 * Reduces a series of samples to median, min and max and prints the result as one-line figures.
 * spread() makes the summary, describe() turns it into text, and printRatio() sets two such texts
 * side by side with their ratio. dropProxyEnvironment() changes the environment of the whole
 * process, so it has to run before anything reads those variables.
 */
#include "bench/common/Figures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

Spread spread(std::vector<double> samples)
{
    Spread s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    // An even count averages the two middle samples: 1, 2, 4, 9 gives (2 + 4) / 2 = 3.
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.min = samples.front();
    s.max = samples.back();
    return s;
}

std::string describe(const Spread &s, const char *unit, int decimals)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "median %.*f %s (min %.*f, max %.*f)", decimals, s.median, unit, decimals, s.min,
                  decimals, s.max);
    return buf;
}

void printRatio(const std::string &name, const Spread &ours, const std::string &bareName, const Spread &bare,
                const char *unit, double target, int decimals)
{
    const double ratio = bare.median > 0 ? ours.median / bare.median : 0;
    char verdict[64] = "(no target: for comparison)";
    // The unrounded ratio is compared, so 1.204 against a target of 1.2 prints as 1.20 and still
    // counts as missed.
    if (target > 0)
        std::snprintf(verdict, sizeof verdict, "(target ≤ %.2f)%s", target, ratio <= target ? "" : "  MISSED");
    std::printf("%s: %s vs %s %s → ratio %.2f %s\n", name.c_str(), describe(ours, unit, decimals).c_str(),
                bareName.c_str(), describe(bare, unit, decimals).c_str(), ratio, verdict);
    std::fflush(stdout);
}

void dropProxyEnvironment()
{
    for (const char *name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        ::unsetenv(name);
}
