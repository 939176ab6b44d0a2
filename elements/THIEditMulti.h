#pragma once

#include "Event.h"

#include <vector>

// The inner side of a hosted schema: the container's input i arrives on
// onEvent[i]; doWork(i, v) fires the container's output i, where it has one.
class THIEditMulti
{
public:
    explicit THIEditMulti(int inputs) : onEvent(inputs) {}

    std::vector<Event> onEvent;
    void doWork(int output, const Value &value) const
    {
        if (m_container && output >= 0 && size_t(output) < m_container->size())
            (*m_container)[size_t(output)](value);
    }

private:
    friend class THIMultiElement;
    const std::vector<Event> *m_container = nullptr;
};
