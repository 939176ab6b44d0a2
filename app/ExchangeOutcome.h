#pragma once

#include "link/HttpExchange.h"

#include <QString>

#include <chrono>

// How an exchange or a "Тест" ended, in the log's words. One place, so that
// a richer result from the exchange can take over the mapping.
namespace ExchangeOutcome {

// "HTTP 200", "соединение отклонено", "нет данных 10 с", ...; `elapsed` tells
// the connect limit from the total one, which libcurl reports alike.
QString words(const Http::Result &result, std::chrono::microseconds elapsed, const Http::Options &options);

// The body reached the size limit and the rest was left unread.
bool cutAtLimit(const Http::Result &result, const Http::Options &options);

QString probeWords(bool answered, std::chrono::microseconds timeout);

} // namespace ExchangeOutcome
