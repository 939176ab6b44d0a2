#pragma once

#include "Event.h"

#include <chrono>

// One ICMP echo to the host text pulled from `host`: success when a reply
// comes in time, failure otherwise. (Placeholder until the probe lands.)
class THIPing
{
public:
    struct Settings {
        int payloadSize = 1;
        std::chrono::microseconds timeout = std::chrono::milliseconds(1);
    };
    THIPing() = default;
    explicit THIPing(Settings settings) : m_settings(settings) {}

    DataLink host;
    Event onSuccess;
    Event onFailure;

    void doPing(const Value &) { onFailure(); }

private:
    Settings m_settings;
};
