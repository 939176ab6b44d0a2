#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Asks a running exchange or name lookup to end at once. Made by the caller
// and handed over by pointer; cancel() may come from any thread, before or
// during the call, and stays in force until reset(). One Cancel may serve
// several calls at the same time (say, one for closing the program).
class Cancel
{
public:
    Cancel() = default;
    Cancel(const Cancel &) = delete;
    Cancel &operator=(const Cancel &) = delete;

    void cancel();
    bool cancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    // Takes the request back. A cancel() that comes meanwhile from another
    // thread may be lost: reset only between calls, from the thread that
    // decides to make the next one.
    void reset() { m_cancelled.store(false, std::memory_order_release); }

private:
    friend class CancelHook;
    std::mutex m_mutex;
    std::atomic<bool> m_cancelled {false};
    std::vector<const std::function<void()> *> m_wakes;
};

// While it lives, a cancel() calls `wake` (in the cancelling thread, never
// after the hook is gone), so that a wait can notice at once. A null
// Cancel makes it do nothing.
class CancelHook
{
public:
    CancelHook(Cancel *cancel, std::function<void()> wake);
    ~CancelHook();
    CancelHook(const CancelHook &) = delete;
    CancelHook &operator=(const CancelHook &) = delete;

    bool cancelled() const { return m_cancel && m_cancel->cancelled(); }

private:
    Cancel *m_cancel;
    std::function<void()> m_wake;
};
