#include "THIHTTP_Get.h"

#include <new>

void THIHTTP_Get::doDownload(const Value &url)
{
    // Running out of memory anywhere on the way to the reply box, decoding
    // included, ends this exchange and leaves the box as it was.
    try {
        Http::Result result = Http::get(url.toText(), m_options);
        if (result.opened)
            onContent(Value::stream(std::move(result.body)));
    } catch (const std::bad_alloc &) {
    }
}
