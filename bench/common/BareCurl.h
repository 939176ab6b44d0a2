#pragma once

#include <string>

// The yardstick: one GET with a fresh easy handle and no options beyond the
// URL and a write callback, the body collected into memory.
std::string bareCurlGet(const std::string &url);
