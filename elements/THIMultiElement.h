#pragma once

#include "Event.h"
#include "Schema.h"
#include "THIEditMulti.h"

#include <memory>
#include <vector>

// Hosts one child schema (a page or a row) and relays numbered inputs and
// outputs between it and its owner.
class THIMultiElement
{
public:
    explicit THIMultiElement(int outputs) : onEvent(outputs) {}

    std::vector<Event> onEvent; // outputs

    // Builds the hosted schema; Child(args...) must have a public THIEditMulti `inner`.
    template<class Child, class... Args>
    Child &create(Args &&...args)
    {
        auto child = std::make_unique<Child>(std::forward<Args>(args)...);
        Child &ref = *child;
        m_inner = &ref.inner;
        m_inner->m_container = &onEvent;
        m_child = std::move(child);
        return ref;
    }

    void doWork(int input, const Value &value) const
    {
        if (m_inner && input >= 0 && input < int(m_inner->onEvent.size()))
            m_inner->onEvent[size_t(input)](value);
    }

    Schema *child() const { return m_child.get(); }

private:
    std::unique_ptr<Schema> m_child;
    THIEditMulti *m_inner = nullptr;
};
