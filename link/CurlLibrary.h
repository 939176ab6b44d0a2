#pragma once

#include <curl/curl.h>

// libcurl, loaded at the first request rather than at start-up: its chain
// of TLS and directory libraries is most of what the program would otherwise
// map before its window shows. Once loaded it stays for the whole process.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_global_cleanup) global_cleanup;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;

    // Loaded and globally initialised once; null when libcurl cannot be had.
    static const CurlLibrary *get();
};
