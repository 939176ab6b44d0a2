/*
 * Fuzz target that checks IrCode::value against a second, independent hexadecimal reader on the
 * same text.
 */
#include "arest/IrCode.h"
#include "fuzz/FuzzText.h"

#include <cstdlib>

namespace {

// Read from the left, ASCII letters folded, stop at the first non-digit.
quint32 reference(const QString &text)
{
    quint32 value = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        // Past eight digits the shift drops the oldest ones, so "123456789" gives 0x23456789.
        value = (value << 4) | quint32(digit);
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    // The abort is a crash to the fuzzer, which then reports the input.
    if (IrCode::value(text) != reference(text))
        std::abort();
    return 0;
}
