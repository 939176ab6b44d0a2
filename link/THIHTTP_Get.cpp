#include "THIHTTP_Get.h"

void THIHTTP_Get::doDownload(const Value &url)
{
    Http::Result result = Http::get(url.toText(), m_options);
    if (result.opened)
        onContent(Value::stream(std::move(result.body)));
}
