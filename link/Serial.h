#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

// A board on a serial port, as the library serves one: a command is the
// path and CR in one write, its reply the record alone, up to CR LF.
namespace Serial {

using namespace std::chrono_literals;

inline constexpr qint32 kDefaultBaud = 115200;

struct Options {
    std::chrono::milliseconds stallTimeout = 10s; // this long without a byte gives up
    std::chrono::milliseconds totalTimeout = 60s; // the whole command, opening the port included
    // After opening, for the record that CR CR asks of a board that resets
    // when its port opens (an Uno takes about 2 s).
    std::chrono::milliseconds wakeTimeout = 3s;
    qsizetype maxReply = qsizetype(16) * 1024 * 1024; // the rest of a longer line is not read
};

enum class Failure {
    None,         // the line came whole, or up to the limit (see cutAtLimit)
    NotOpened,    // the port could not be opened: Result::why says why
    Closed,       // the port went away (a cable pulled) or failed
    Stalled,      // no byte for the stall limit
    TotalTimeout, // the total limit passed
    Cancelled,    // Cancel::cancel()
};

struct Result {
    Failure failure = Failure::None;
    QString why;          // NotOpened: in words, with the remedy where there is one
    bool replied = false; // the line came: `reply` is it, whole or cut at the limit
    QByteArray reply;     // without its CR LF; the part that came, if it ended early
    bool cutAtLimit = false;
    std::chrono::microseconds elapsed {0};
};

// The port a host box's text names: "/dev/..." on Linux, COM1 to COM256 in
// any case on Windows (given back in capitals); nothing for a network host.
std::optional<QString> portNamed(const QString &host);

struct Baud {
    qint32 rate = kDefaultBaud;
    bool guessed = false; // the text was no rate: kDefaultBaud stands in
};
// The port box's text as a baud rate: one of those a board's serial monitor
// offers, else kDefaultBaud.
Baud baudRate(const QString &text);
// "«8080» не скорость порта: 115200 бод", for the status line.
QString guessedBaudText(const QString &text);

// What the URL box and the log show for a command: "serial:PORT PATH", or
// "serial:PORT" for the lone CR of "Тест".
QString targetText(const QString &port, const QString &path);
// What every command's text but the lone CR's starts with: "serial:PORT ".
QString targetPrefix(const QString &port);
struct Target {
    QString port;
    QString path;
};
// The reverse, for a text typed or repeated from the log.
std::optional<Target> parseTarget(const QString &text);

// The bytes that go out: the path as typed, in UTF-8, and CR.
QByteArray command(const QString &path);

// In words, for the log and the status line: "ответ", "ответ обрезан на 16
// МиБ", "порт закрыт", "часть ответа, нет данных 10 с", "отменено", ...
QString outcomeText(const Result &result, const Options &options = {});

} // namespace Serial
