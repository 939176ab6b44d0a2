#include "fuzz/FuzzText.h"
#include "link/HttpExchange.h"
#include "tests/tools/Utf8.h"

#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool printable(unsigned char b)
{
    return b > 0x20 && b < 0x7F;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1; // the encoder writes upper case only
}

// UTF-8 written out by hand; a lone surrogate, which is no character, as
// U+FFFD, but a high surrogate at the very end (half a character cut off) not at all.
QByteArray utf8Of(const QString &text)
{
    QByteArray out;
    const qsizetype size = !text.isEmpty() && text.back().isHighSurrogate() ? text.size() - 1 : text.size();
    for (qsizetype i = 0; i < size; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        else if (QChar::isSurrogate(c))
            c = 0xFFFD;
        out += QByteArray::fromStdString(utf8(c));
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = fuzzText(data, size);
    const QByteArray utf8 = utf8Of(text);
    const QByteArray sent = Http::requestLineUrl(text);

    // Nothing that could end the request line or split it.
    for (char c : sent)
        check(printable(static_cast<unsigned char>(c)));

    // Walk both: a byte that may stand goes as it is, any other becomes the
    // %XX of that byte, so undoing what was added gives the UTF-8 back.
    bool allPrintable = true;
    qsizetype j = 0;
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (printable(b)) {
            check(j < sent.size() && sent[j] == c);
            j += 1;
        } else {
            allPrintable = false;
            check(j + 2 < sent.size() && sent[j] == '%');
            const int hi = hexValue(sent[j + 1]);
            const int lo = hexValue(sent[j + 2]);
            check(hi >= 0 && lo >= 0 && (hi << 4 | lo) == b);
            j += 3;
        }
    }
    check(j == sent.size());
    if (allPrintable)
        check(sent == utf8);
    // Without a typed "%" every escape is the encoder's, so a plain decoder agrees.
    if (!utf8.contains('%'))
        check(QByteArray::fromPercentEncoding(sent) == utf8);
    return 0;
}
