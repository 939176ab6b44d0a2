#pragma once

#include "Event.h"

// Holds one value for others to pull.
class THIMemory
{
public:
    explicit THIMemory(Value value = {}) : m_value(std::move(value)) {}

    Value value() const { return m_value; }

private:
    Value m_value;
};
