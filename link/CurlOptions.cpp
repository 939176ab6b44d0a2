/*
 * Stores a refusal, after which set() makes no more calls.
 */
#include "link/CurlOptions.h"

void CurlOptions::record(CURLoption option, CURLcode code)
{
    if (code != CURLE_OK) {
        m_failure = code;
        m_refused = option;
    }
}
