#pragma once

// libcurl's process-wide set-up, made at the first exchange and undone at
// exit. curl_global_init is not thread-safe and must run once per process.
class CurlGlobal
{
public:
    // True when libcurl could be initialised.
    static bool ready();

    CurlGlobal(const CurlGlobal &) = delete;
    CurlGlobal &operator=(const CurlGlobal &) = delete;

private:
    CurlGlobal();
    ~CurlGlobal();

    bool m_ready = false;
};
