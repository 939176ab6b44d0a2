#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// One blocking HTTP GET on libcurl, with a handle of its own.
namespace Http {

using namespace std::chrono_literals;

inline constexpr qsizetype kMaxBody = 16 * 1024 * 1024;

struct Options {
    std::chrono::milliseconds connectTimeout = 5s; // name lookup included
    std::chrono::milliseconds stallTimeout = 10s;  // this long without a byte arriving gives up
    std::chrono::milliseconds totalTimeout = 60s;
    long maxRedirects = 10;
    qsizetype maxBody = kMaxBody; // the rest of a longer body is not read
};

struct Result {
    int code = 0;        // CURLcode of the transfer
    long status = 0;     // HTTP status of the last response, 0 when none came
    bool opened = false; // the final response's head came whole: `body` is the reply, whole or cut short
    QByteArray body;
};

inline constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// The typed text as it may stand in a request line: control characters,
// space, DEL and every non-ASCII byte of its UTF-8 are percent-encoded;
// everything else, "%" included, goes as typed. A lone surrogate counts as
// U+FFFD.
QByteArray requestLineUrl(const QString &text);

// GET of `url` (http or https only). Never throws, out of memory included;
// reports what happened.
Result get(const QString &url, const Options &options = {});

} // namespace Http
