#pragma once

#include "Event.h"
#include "IcmpEchoer.h"

#include <chrono>
#include <memory>

// Outside the class: g++ will not take `= {}` for a nested struct with
// member initializers before the enclosing class is complete.
struct THIPingSettings {
    int payloadSize = 1;
    std::chrono::microseconds timeout = std::chrono::milliseconds(1);
    IcmpSockets sockets = IcmpSockets::Any;
};

// One ICMP echo to the host text pulled from `host`: success when a reply
// comes in time, failure otherwise. Shows and logs nothing.
class THIPing
{
public:
    using Settings = THIPingSettings;
    explicit THIPing(Settings settings = {});
    // Probes through `echoer` instead of this platform's own.
    THIPing(Settings settings, std::unique_ptr<IcmpEchoer> echoer);
    ~THIPing();

    DataLink host;
    // The echo was answered in time; carries no value.
    Event onSuccess;
    // No address, no echo sent, or no answer in time; carries no value.
    Event onFailure;

    // Probes the host once, from scratch; the value is ignored.
    void doPing(const Value &);

private:
    Settings m_settings;
    std::unique_ptr<IcmpEchoer> m_echoer;
};
