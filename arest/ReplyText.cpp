#include "arest/ReplyText.h"

#include <QStringDecoder>

namespace {

// The same encoding, for a head of the bytes: a decoder that keeps state
// holds back a sequence cut at the end rather than show it as garbage.
QString headFromSystemEncoding(QByteArrayView bytes)
{
#ifdef _WIN32
    QStringDecoder decoder(QStringDecoder::System);
#else
    QStringDecoder decoder(QStringDecoder::Utf8);
#endif
    return decoder(bytes);
}

} // namespace

// Qt takes the system's 8-bit encoding to be UTF-8 on every Unix, and there
// fromUtf8 decodes in one pass, where fromLocal8Bit also fills a buffer it
// then throws away: twice the size of the text again, for a reply of megabytes.
QString ReplyText::decode(QByteArrayView bytes)
{
#ifdef _WIN32
    return QString::fromLocal8Bit(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

QString ReplyText::head(const QByteArray &bytes, qsizetype limit, bool *cut)
{
    *cut = false;
    // In UTF-8 and in the ANSI code pages no byte makes more than one UTF-16
    // unit and no three bytes less than one: the first 3 * limit bytes (and a
    // sequence's tail) hold all that is shown of a longer text.
    const qsizetype enough = 3 * limit + 3;
    if (limit < 0 || bytes.size() <= limit)
        return decode(bytes);
    QString text = bytes.size() <= enough ? decode(bytes) : headFromSystemEncoding(QByteArrayView(bytes).first(enough));
    if (text.size() <= limit && bytes.size() <= enough)
        return text;
    *cut = true;
    qsizetype keep = qMax<qsizetype>(limit - 1, 0);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep; // not half a character
    text.truncate(keep);
    if (limit > 0)
        text += u'…';
    return text;
}
