#include "link/Serial.h"

#include "link/HttpExchange.h"

#include <algorithm>
#include <iterator>

namespace Serial {

namespace {

// The rates a board's serial monitor offers; the port box's preset, 8080,
// is none of them, so a network port left in the box is never taken for one.
constexpr qint32 kRates[] = {300,   600,   750,    1200,   2400,   4800,   9600,   19200,  31250,   38400,
                             57600, 74880, 115200, 230400, 250000, 460800, 500000, 921600, 1000000, 2000000};

const QString kScheme = QStringLiteral("serial:");

// The same words as the HTTP exchange's, for the limits that mean the same.
Http::Options asHttp(const Options &options)
{
    Http::Options http;
    http.stallTimeout = options.stallTimeout;
    http.totalTimeout = options.totalTimeout;
    http.maxBody = options.maxReply;
    return http;
}

} // namespace

std::optional<QString> portNamed(const QString &host)
{
#ifdef Q_OS_WIN
    if (host.size() < 4 || host.size() > 6 || !host.startsWith(u"com", Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digits = QStringView(host).mid(3);
    if (digits.front() == u'0' || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const int number = digits.toInt();
    if (number < 1 || number > 256)
        return std::nullopt;
    return QStringLiteral("COM%1").arg(number);
#else
    if (host.size() <= 5 || !host.startsWith(u"/dev/"))
        return std::nullopt;
    return host;
#endif
}

Baud baudRate(const QString &text)
{
    bool ok = false;
    const qint32 rate = text.trimmed().toInt(&ok);
    if (ok && std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates))
        return {rate, false};
    return {kDefaultBaud, true};
}

QString guessedBaudText(const QString &text)
{
    return QStringLiteral("«%1» не скорость порта: %2 бод").arg(text).arg(kDefaultBaud);
}

QString targetText(const QString &port, const QString &path)
{
    QString text = kScheme + port;
    if (!path.isEmpty())
        text += u' ' + path;
    return text;
}

QString targetPrefix(const QString &port)
{
    return kScheme + port + u' ';
}

std::optional<Target> parseTarget(const QString &text)
{
    if (!text.startsWith(kScheme))
        return std::nullopt;
    const QString rest = text.mid(kScheme.size());
    const qsizetype space = rest.indexOf(u' ');
    const std::optional<QString> port = portNamed(space < 0 ? rest : rest.left(space));
    if (!port)
        return std::nullopt;
    return Target {*port, space < 0 ? QString() : rest.mid(space + 1)};
}

QByteArray command(const QString &path)
{
    return path.toUtf8() + '\r';
}

QString outcomeText(const Result &result, const Options &options)
{
    const Http::Options http = asHttp(options);
    QString why;
    switch (result.failure) {
    case Failure::None: return result.cutAtLimit ? Http::cutText(http) : QStringLiteral("ответ");
    case Failure::NotOpened: return result.why;
    case Failure::Closed: why = QStringLiteral("порт закрыт"); break;
    case Failure::Stalled: why = Http::failureText(Http::Failure::Stalled, http); break;
    case Failure::TotalTimeout: why = Http::failureText(Http::Failure::TotalTimeout, http); break;
    case Failure::Cancelled: why = Http::failureText(Http::Failure::Cancelled, http); break;
    }
    return result.reply.isEmpty() ? why : QStringLiteral("часть ответа, ") + why;
}

} // namespace Serial
