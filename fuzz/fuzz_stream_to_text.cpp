#include "arest/ReplyText.h"

#include <cstdlib>

// The first byte is the limit (0 to 255 characters), the rest the reply. A
// reply that fits comes out as a whole decoding does it; a longer one as a
// head of that decoding, never half a character, and "…", within the limit.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype limit = data[0];
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString whole = QString::fromUtf8(bytes);
    bool cut = false;
    const QString text = ReplyText::head(bytes, limit, &cut);
    if (text.size() > limit)
        std::abort();
    if (cut != (whole.size() > limit))
        std::abort();
    if (!cut) {
        if (text != whole)
            std::abort();
        return 0;
    }
    const QString head = limit > 0 ? text.chopped(1) : text;
    if (limit > 0 && !text.endsWith(u'…'))
        std::abort();
    if (!whole.startsWith(head) || head.size() < limit - 2)
        std::abort();
    if (!head.isEmpty() && head.back().isHighSurrogate())
        std::abort();
    return 0;
}
