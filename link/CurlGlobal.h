#pragma once

// libcurl's process-wide set-up (curl_global_init), which is not
// thread-safe and belongs at the start of main, before any thread:
//
//     int main(int argc, char *argv[])
//     {
//         const CurlGlobal curl;
//
// and undone (curl_global_cleanup) when that object goes at the end of main.
// Tests and benchmarks that make no guard still work: their first exchange
// sets libcurl up, and it is undone at exit.
class CurlGlobal
{
public:
    CurlGlobal();
    ~CurlGlobal();
    CurlGlobal(const CurlGlobal &) = delete;
    CurlGlobal &operator=(const CurlGlobal &) = delete;

    // True when libcurl is set up: by the guard of main while it lives,
    // else by one made now.
    static bool ready();
    // Whether this guard set libcurl up.
    bool ok() const { return m_ready; }

private:
    bool m_ready = false;
};
