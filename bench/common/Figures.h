#pragma once

#include <string>
#include <vector>

// Median, min and max of one series of samples.
struct Spread {
    double median = 0;
    double min = 0;
    double max = 0;
};

Spread spread(std::vector<double> samples);

// "median 0.41 ms (min 0.35, max 1.20)"
std::string describe(const Spread &s, const char *unit, int decimals = 2);

// One figure line: `name: median ... vs <bareName> ... → ratio r (target ≤ t)`,
// the ratio being the median of ours over the median of the bare side; a
// target of 0 marks a figure given only for comparison.
void printRatio(const std::string &name, const Spread &ours, const std::string &bareName, const Spread &bare,
                const char *unit, double target, int decimals = 2);

// Clears the proxy variables: every benchmark talks to 127.0.0.1 directly.
void dropProxyEnvironment();
