#pragma once

#include "Event.h"

// Fan-in and fan-out: any input fires every output, in number order, each
// to completion, with the value that came in.
class THIHub
{
public:
    // The count of inputs only documents the links: all inputs act alike.
    THIHub(int inputs, int outputs) : onEvent(outputs) { Q_UNUSED(inputs) }

    std::vector<Event> onEvent; // outputs
    // Input `index` fires every output.
    void doEvent(int index, const Value &value);
};
