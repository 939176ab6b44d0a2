#pragma once

#include <netinet/in.h>

#include <chrono>
#include <optional>

// The name service's first IPv4 address for `name`, waited for at most
// `limit`. getaddrinfo cannot be stopped, so a lookup still running then is
// abandoned: it finishes in a thread of its own and its answer is dropped.
std::optional<in_addr> lookupIPv4(const char *name, std::chrono::milliseconds limit);
