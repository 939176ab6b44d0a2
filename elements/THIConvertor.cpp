#include "THIConvertor.h"

void THIConvertor::doConvert(const Value &value)
{
    switch (m_mode) {
    case Mode::StreamToText:
        if (value.kind() == Value::Kind::Stream)
            onResult(QString::fromLocal8Bit(value.toStream()));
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
