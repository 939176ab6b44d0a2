#pragma once

#include "Delivery.h"
#include "Value.h"

#include <functional>
#include <vector>

// An event linked to actions. Firing runs each action to completion, in
// link order, before returning: delivery is synchronous and depth first.
class Event
{
public:
    using Action = std::function<void(const Value &)>;

    void link(Action action) { m_actions.push_back(std::move(action)); }
    template<class T>
    void link(T *target, void (T::*action)(const Value &))
    {
        m_actions.push_back([target, action](const Value &v) { (target->*action)(v); });
    }

    bool isLinked() const { return !m_actions.empty(); }

    void operator()(const Value &value = {}) const
    {
        if (!Delivery::isOn())
            return;
        for (const Action &action : m_actions)
            action(value);
    }

private:
    std::vector<Action> m_actions;
};

// A value source that a component pulls at the moment it needs the value.
class DataLink
{
public:
    using Source = std::function<Value()>;

    void link(Source source) { m_source = std::move(source); }
    template<class T>
    void link(const T *source, Value (T::*getter)() const)
    {
        m_source = [source, getter] { return (source->*getter)(); };
    }

    bool isLinked() const { return bool(m_source); }
    Value pull() const { return m_source ? m_source() : Value(); }

private:
    Source m_source;
};
