#include "pages/log/CurlCommand.h"

#include "link/HttpExchange.h"

#include <QStringList>

namespace {

// The URL as the window puts it in the request line: control characters,
// space, DEL and non-ASCII percent-encoded, the rest as typed. curl would
// refuse a space and send other bytes raw.
QString asOnTheWire(QString url)
{
    for (qsizetype i = 0; i < url.size(); ++i) {
        if (url[i].isHighSurrogate() && i + 1 < url.size() && url[i + 1].isLowSurrogate())
            ++i;
        else if (url[i].isSurrogate())
            url[i] = QChar::ReplacementCharacter;
    }
    QByteArray printable;
    for (char c = 0x21; c < 0x7F; ++c)
        printable += c;
    return QString::fromLatin1(url.toUtf8().toPercentEncoding(printable));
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
        QStringLiteral("--path-as-is"),
        QStringLiteral("--proto"), shellQuoted(QStringLiteral("=http,https")),
        QStringLiteral("-L"),
        QStringLiteral("--max-redirs"), QString::number(options.maxRedirects),
        QStringLiteral("-A"), shellQuoted(QString::fromLatin1(Http::kAgent)),
        QStringLiteral("-H"), shellQuoted(QStringLiteral("Cache-Control: no-cache")),
        QStringLiteral("-H"), shellQuoted(QStringLiteral("Pragma: no-cache")),
        shellQuoted(asOnTheWire(url)),
    };
    return words.join(u' ');
}
