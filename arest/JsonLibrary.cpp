// Boost.JSON built into the program from its headers (its documented
// header-only use): one configuration for Linux and the Windows cross-build,
// which has no Boost libraries of its own.
#include <boost/json/src.hpp>
