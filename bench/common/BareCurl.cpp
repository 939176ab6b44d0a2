/*
 * Fetches one URL with a blocking libcurl transfer, whose write callback appends each arriving
 * piece to the string that is returned.
 */
#include "bench/common/BareCurl.h"

#include <curl/curl.h>

namespace {

size_t append(char *data, size_t size, size_t count, void *userdata)
{
    static_cast<std::string *>(userdata)->append(data, size * count);
    // Returning any other count would make libcurl abort the transfer with a write error.
    return size * count;
}

} // namespace

std::string bareCurlGet(const std::string &url)
{
    static const bool global = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    std::string body;
    CURL *h = global ? curl_easy_init() : nullptr;
    if (!h)
        return body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, append);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(h);
    curl_easy_cleanup(h);
    return body;
}
