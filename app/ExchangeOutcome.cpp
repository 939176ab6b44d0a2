/*
 * Turns the end of an HTTP exchange or an echo probe into a short Russian phrase. `words` picks a
 * reason from the libcurl code and puts the HTTP status in front when a response was opened; the
 * helpers format the limits it quotes. Everything is computed from the arguments, and nothing is
 * kept between calls.
 */
#include "app/ExchangeOutcome.h"

#include <curl/curl.h>

namespace {

// "5 с", "1,5 с", "250 мс".
QString span(std::chrono::milliseconds t)
{
    if (t.count() % 1000 == 0)
        return QStringLiteral("%1 с").arg(t.count() / 1000);
    // Three significant digits are kept, so 12345 ms reads "12,3 с".
    if (t.count() > 1000)
        return QStringLiteral("%1 с").arg(QString::number(double(t.count()) / 1000.0, 'g', 3).replace(u'.', u','));
    return QStringLiteral("%1 мс").arg(t.count());
}

QString size(qsizetype bytes)
{
    constexpr qsizetype MiB = 1024 * 1024;
    // Only whole mebibytes are shortened: 2097152 reads "2 МиБ", while 1500000 is given exactly,
    // in bytes.
    return bytes % MiB == 0 ? QStringLiteral("%1 МиБ").arg(bytes / MiB) : QStringLiteral("%1 байт").arg(bytes);
}

} // namespace

bool ExchangeOutcome::cutAtLimit(const Http::Result &result, const Http::Options &options)
{
    // libcurl gives the same code for any failed write, so the body's size has to tell a
    // deliberate cut from another failure.
    return result.opened && result.code == CURLE_WRITE_ERROR && result.body.size() >= options.maxBody;
}

QString ExchangeOutcome::words(const Http::Result &result, std::chrono::microseconds elapsed,
                               const Http::Options &options)
{
    QString why;
    switch (result.code) {
    case CURLE_OK: break;
    case CURLE_COULDNT_RESOLVE_HOST: why = QStringLiteral("имя не найдено"); break;
    // Refused, or no way to the address: libcurl tells them apart only in its text.
    case CURLE_COULDNT_CONNECT: why = QStringLiteral("соединение отклонено или адрес недоступен"); break;
    // Elapsed time is compared with the midpoint of the two limits. With 5 s to connect and 30 s
    // in total the midpoint is 17.5 s: a timeout after 5.1 s is put down to the connection, one
    // after 30 s to the total. If the connect limit is not the shorter one, the total is named.
    case CURLE_OPERATION_TIMEDOUT:
        // The connect limit ends an exchange near its own time, the total one near its.
        why = options.connectTimeout < options.totalTimeout
                      && elapsed < (options.connectTimeout + options.totalTimeout) / 2
                  ? QStringLiteral("нет соединения за ") + span(options.connectTimeout)
                  : QStringLiteral("превышено время ") + span(options.totalTimeout);
        break;
    case CURLE_ABORTED_BY_CALLBACK: why = QStringLiteral("нет данных ") + span(options.stallTimeout); break;
    case CURLE_WRITE_ERROR:
        why = cutAtLimit(result, options) ? QStringLiteral("обрезан на ") + size(options.maxBody)
                                          : QStringLiteral("ответ не записан");
        break;
    case CURLE_UNSUPPORTED_PROTOCOL: why = QStringLiteral("не отправлен: адрес не http:// и не https://"); break;
    case CURLE_URL_MALFORMAT: why = QStringLiteral("не отправлен: адрес с ошибкой"); break;
    case CURLE_TOO_MANY_REDIRECTS: why = QStringLiteral("слишком много перенаправлений"); break;
    case CURLE_GOT_NOTHING: why = QStringLiteral("соединение закрыто без ответа"); break;
    case CURLE_PARTIAL_FILE: why = QStringLiteral("ответ короче объявленного"); break;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: why = QStringLiteral("соединение оборвалось"); break;
    case CURLE_WEIRD_SERVER_REPLY: why = QStringLiteral("ответ не по HTTP"); break;
    case CURLE_OUT_OF_MEMORY: why = QStringLiteral("не хватило памяти"); break;
    // The number keeps a failure without its own phrase identifiable in the log.
    default: why = QStringLiteral("сбой обмена (libcurl %1)").arg(result.code); break;
    }
    // Without an opened response the status is left out, and even CURLE_OK then reads as no
    // answer.
    if (!result.opened)
        return why.isEmpty() ? QStringLiteral("нет ответа") : why;
    const QString status = QStringLiteral("HTTP %1").arg(result.status);
    // A failure after the response was opened shows both parts, as in "HTTP 200, ответ короче
    // объявленного".
    return why.isEmpty() ? status : status + QStringLiteral(", ") + why;
}

QString ExchangeOutcome::probeWords(bool answered, std::chrono::microseconds timeout)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(timeout);
    // A limit under one millisecond truncates to 0 and would read "0 с", so it is given in
    // microseconds: 500 µs reads "500 мкс", while 1500 µs reads "1 мс".
    const QString limit = ms.count() > 0 ? span(ms) : QStringLiteral("%1 мкс").arg(timeout.count());
    return answered ? QStringLiteral("эхо пришло за ") + limit : QStringLiteral("нет эха за ") + limit;
}
