/*
 * Keeps the wake callbacks that a cancel runs, under one mutex.
 */
#include "link/Cancel.h"

#include <algorithm>

void Cancel::cancel()
{
    const std::lock_guard lock(m_mutex);
    // Set before the wakes run, so a woken wait already finds it.
    m_cancelled.store(true, std::memory_order_release);
    for (const auto *wake : m_wakes)
        (*wake)();
}

CancelHook::CancelHook(Cancel *cancel, std::function<void()> wake)
    : m_cancel(cancel)
    , m_wake(std::move(wake))
{
    if (!m_cancel)
        return;
    const std::lock_guard lock(m_cancel->m_mutex);
    m_cancel->m_wakes.push_back(&m_wake);
}

CancelHook::~CancelHook()
{
    if (!m_cancel)
        return;
    // Waits out a cancel() that may be calling m_wake.
    const std::lock_guard lock(m_cancel->m_mutex);
    auto &wakes = m_cancel->m_wakes;
    wakes.erase(std::find(wakes.begin(), wakes.end(), &m_wake));
}
