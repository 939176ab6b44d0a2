#pragma once

#include "Event.h"
#include "Schema.h"

#include <QtGlobal>

#include <memory>

// The inner side of a hosted schema: the container's input i arrives on
// onEvent[i]; doWork(i, v) fires the container's output i.
class THIEditMulti
{
public:
    // `outputs` is the count of outputs the child fires; they reach the
    // container's outputs of the same numbers, where it has them.
    THIEditMulti(int inputs, int outputs) : onEvent(inputs) { Q_UNUSED(outputs) }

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
