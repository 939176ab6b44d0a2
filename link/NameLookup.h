#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The name service's first IPv4 address for a name; it may block for long.
using NameResolver = std::function<std::optional<in_addr>(const std::string &name)>;

// getaddrinfo's first IPv4 address for `name`.
std::optional<in_addr> firstIPv4(const std::string &name);

// `resolve`'s answer for `name`, waited for at most `limit`. getaddrinfo
// cannot be stopped, so a lookup still running then is abandoned: it
// finishes in a thread of its own and its answer is dropped.
std::optional<in_addr> lookupIPv4(const std::string &name, std::chrono::milliseconds limit,
                                  const NameResolver &resolve = firstIPv4);
