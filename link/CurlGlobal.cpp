#include "link/CurlGlobal.h"

#include <curl/curl.h>

CurlGlobal::CurlGlobal() : m_ready(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) {}

CurlGlobal::~CurlGlobal()
{
    if (m_ready)
        curl_global_cleanup();
}

bool CurlGlobal::ready()
{
    static const CurlGlobal global;
    return global.m_ready;
}
