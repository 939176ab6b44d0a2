#include "THIConvertor.h"

namespace {

// Bytes in the system's 8-bit encoding. Qt takes that to be UTF-8 on every
// Unix, and there fromUtf8 decodes in one pass, where fromLocal8Bit also
// fills a buffer it then throws away: twice the size of the text again,
// for a reply of megabytes.
QString fromSystemEncoding(const QByteArray &bytes)
{
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    return QString::fromUtf8(bytes);
#endif
}

} // namespace

void THIConvertor::doConvert(const Value &value)
{
    switch (m_mode) {
    case Mode::StreamToText:
        if (value.kind() == Value::Kind::Stream)
            onResult(fromSystemEncoding(value.toStream()));
        break;
    case Mode::HexToInteger:
        onResult(qint64(hexToInteger(value.toText())));
        break;
    }
}

quint32 THIConvertor::hexToInteger(const QString &text)
{
    quint32 result = 0;
    for (QChar ch : text) {
        const char16_t c = ch.toLower().unicode();
        quint32 digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        result = result * 16 + digit;
    }
    return result;
}
