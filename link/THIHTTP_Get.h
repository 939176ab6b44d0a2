#pragma once

#include "Event.h"
#include "HttpExchange.h"

// Downloads a URL in the calling thread and reports the body as a stream.
class THIHTTP_Get
{
public:
    explicit THIHTTP_Get(Http::Options options = {}) : m_options(options) {}

    // The body, once per exchange, only when the final response's head came
    // whole (the body may then be cut short).
    Event onContent;

    void doDownload(const Value &url);

private:
    Http::Options m_options;
};
