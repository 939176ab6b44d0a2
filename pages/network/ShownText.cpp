/*
 * Copies text character by character, writing those that would disturb a cell as codes, and stops
 * after `limit` of them.
 */
#include "pages/network/ShownText.h"

namespace ShownText {

QString escaped(const QString &text, qsizetype limit)
{
    QString out;
    qsizetype shown = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Text of exactly `limit` characters gets no "…". An escape or a surrogate pair counts as
        // one.
        if (shown == limit) {
            out += u'…';
            break;
        }
        const QChar c = text.at(i);
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph
            || (c.isSurrogate() && !(c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()))) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else if (c.isHighSurrogate()) {
            out += c;
            out += text.at(++i);
        } else {
            out += c;
        }
        ++shown;
    }
    return out;
}

} // namespace ShownText
