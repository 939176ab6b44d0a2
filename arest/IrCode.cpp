/*
 * Reads the leading hex digits of a text as an unsigned 32-bit number.
 */
#include "arest/IrCode.h"

quint32 IrCode::value(const QString &hex)
{
    quint32 result = 0;
    for (QChar ch : hex) {
        const char16_t c = ch.toLower().unicode();
        quint32 digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else
            break;
        // "1F" gives 1, then 1 * 16 + 15 = 31; beyond eight digits the highest bits drop off.
        result = result * 16 + digit;
    }
    return result;
}
