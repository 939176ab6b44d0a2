#pragma once

#include "Event.h"

// Fires output i, with no value, for an incoming index i; an index out of
// range fires nothing.
class THIIndexToChanel
{
public:
    explicit THIIndexToChanel(int outputs) : onEvent(outputs) {}

    std::vector<Event> onEvent;
    void doEvent(const Value &index)
    {
        const qint64 i = index.toInteger();
        if (index.kind() == Value::Kind::Integer && i >= 0 && i < qint64(onEvent.size()))
            onEvent[size_t(i)]();
    }
};
