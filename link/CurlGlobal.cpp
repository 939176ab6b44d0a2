/*
 * Pairs each successful curl_global_init with one clean-up; the first guard made registers itself
 * in g_guard, where ready() looks.
 */
#include "link/CurlGlobal.h"

#include <curl/curl.h>

#include <atomic>

namespace {

std::atomic<const CurlGlobal *> g_guard {nullptr};

} // namespace

CurlGlobal::CurlGlobal()
    : m_ready(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK)
{
    const CurlGlobal *none = nullptr;
    g_guard.compare_exchange_strong(none, this);
}

CurlGlobal::~CurlGlobal()
{
    const CurlGlobal *self = this;
    g_guard.compare_exchange_strong(self, nullptr);
    if (m_ready)
        curl_global_cleanup();
}

bool CurlGlobal::ready()
{
    if (const CurlGlobal *guard = g_guard.load())
        return guard->m_ready;
    // Its constructor registers it too, so later calls return through the branch above.
    static const CurlGlobal fallback;
    return fallback.m_ready;
}
