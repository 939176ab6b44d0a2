#include "pages/log/CurlCommand.h"

#include "link/HttpExchange.h"

#include <QStringList>

namespace {

// The URL as the window puts it in the request line: control characters,
// space, DEL and non-ASCII percent-encoded, the rest as typed. curl would
// refuse a space and send other bytes raw. A high surrogate at the very end
// is half a character cut off, which the window drops too.
QString asOnTheWire(QString url)
{
    if (!url.isEmpty() && url.back().isHighSurrogate())
        url.chop(1);
    for (qsizetype i = 0; i < url.size(); ++i) {
        if (url[i].isHighSurrogate() && i + 1 < url.size() && url[i + 1].isLowSurrogate())
            ++i;
        else if (url[i].isSurrogate())
            url[i] = QChar::ReplacementCharacter;
    }
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (char ch : url.toUtf8()) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F)
            out += u'%' + QChar::fromLatin1(hex[b >> 4]) + QChar::fromLatin1(hex[b & 0xF]);
        else
            out += QChar::fromLatin1(ch);
    }
    return out;
}

} // namespace

QString CurlCommand::shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

QString CurlCommand::forUrl(const QString &url)
{
    const Http::Options options;
    const QStringList words = {
        QStringLiteral("curl"),
        // curl would expand {a,b} and [1-20] into several requests, and take
        // a URL that begins with "-" for an option.
        QStringLiteral("--globoff"),
        QStringLiteral("--path-as-is"),
        QStringLiteral("--proto"),
        shellQuoted(QStringLiteral("=http,https")),
        QStringLiteral("-L"),
        QStringLiteral("--max-redirs"),
        QString::number(options.maxRedirects),
        QStringLiteral("-A"),
        shellQuoted(QString::fromLatin1(Http::kAgent)),
        QStringLiteral("-H"),
        shellQuoted(QStringLiteral("Cache-Control: no-cache")),
        QStringLiteral("-H"),
        shellQuoted(QStringLiteral("Pragma: no-cache")),
        QStringLiteral("--url"),
        shellQuoted(asOnTheWire(url)),
    };
    return words.join(u' ');
}
