#pragma once

#include <curl/curl.h>

// Sets options on one easy handle and remembers the first that libcurl
// refused; the options after it are not set. An exchange whose safety or
// limits rest on an option must not run without it: an older libcurl
// answers CURLE_UNKNOWN_OPTION, a value out of range CURLE_BAD_FUNCTION_ARGUMENT.
class CurlOptions
{
public:
    explicit CurlOptions(CURL *handle)
        : m_handle(handle)
    { }

    template<class T>
    CurlOptions &set(CURLoption option, T value)
    {
        if (m_failure == CURLE_OK)
            record(option, curl_easy_setopt(m_handle, option, value));
        return *this;
    }

    bool allSet() const { return m_failure == CURLE_OK; }
    CURLcode failure() const { return m_failure; }
    // The option refused; meaningful only when not allSet().
    CURLoption refused() const { return m_refused; }

private:
    void record(CURLoption option, CURLcode code);

    CURL *m_handle;
    CURLcode m_failure = CURLE_OK;
    CURLoption m_refused = CURLOPT_LASTENTRY;
};
