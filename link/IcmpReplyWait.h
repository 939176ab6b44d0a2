#pragma once

#include "link/IcmpPacket.h"
#include "link/IcmpSocket.h"

#include <netinet/in.h>

#include <chrono>
#include <cstddef>

// Waits on `socket`, which has just sent `echo` (`sentSize` bytes) to `to`,
// for its answer. An answer counts when the kernel received it within
// `timeout` of now, even if this thread only gets to read it later.
bool awaitIcmpReply(const IcmpSocket &socket, IcmpPacket::Echo echo, in_addr to, std::size_t sentSize,
                    std::chrono::microseconds timeout);
