#pragma once

#include "Event.h"

// Sends its fixed value, whatever triggered it.
class THIDoData
{
public:
    explicit THIDoData(Value data) : m_data(std::move(data)) {}

    Event onEventData; // the fixed value
    void doData(const Value &) { onEventData(m_data); }

private:
    Value m_data;
};
