#pragma once

#include "Event.h"

// Fan-in and fan-out: any input fires every output, in number order, each
// to completion, with the value that came in.
class THIHub
{
public:
    explicit THIHub(int outputs) : onEvent(outputs) {}

    std::vector<Event> onEvent; // outputs
    // Fires every output.
    void doEvent(const Value &value);
};
