#pragma once

#include "Event.h"

// Fan-in and fan-out: any input fires every output, in number order, each
// to completion, with the value that came in.
class THIHub
{
public:
    THIHub(int inputs, int outputs) : m_inputs(inputs), onEvent(outputs) {}

    int inputCount() const { return m_inputs; }
    // Input `index` (only numbered for the links' sake: all inputs act alike).
    void doEvent(int index, const Value &value);

private:
    int m_inputs;

public:
    std::vector<Event> onEvent; // outputs
};
