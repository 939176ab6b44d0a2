#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The text a fuzz input stands for. Plain bytes are read as UTF-8, so typed
// text and invalid sequences both come out; an input that begins with the
// byte 0x01 is UTF-16 after it, which reaches lone surrogates as well.
inline QString fuzzText(const uint8_t *data, size_t size)
{
    if (size > 0 && data[0] == 0x01) {
        QString text;
        for (size_t i = 1; i + 1 < size; i += 2)
            text += QChar(char16_t(data[i] | data[i + 1] << 8));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}
