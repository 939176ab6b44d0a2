#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>

// One line of the log, as the window fills it after an exchange or a "Тест":
// plain values, so that the log needs nothing of HTTP.
struct LogEntry {
    enum class Kind { Exchange, Probe };

    QDateTime time; // when it started
    Kind kind = Kind::Exchange;
    QString url; // exchange: the URL as the URL box held it
    // Exchange: the request went out to the board, so that curl may repeat
    // it; not one refused as a bad URL or dropped before it left.
    bool sent = false;
    QString host;          // probe: the host box's text
    QString address;       // probe: the address it resolved to, empty if none
    bool answered = false; // a reply came / the echo came in time
    int status = 0;        // HTTP status, 0 when none
    QString outcome;       // in words: "HTTP 200", "соединение отклонено", ...
    qint64 bytes = 0;      // of the reply's body
    std::chrono::microseconds duration {0};
    QByteArray reply; // the body as received
    bool cut = false; // the body reached the size limit and the rest was not read
};
