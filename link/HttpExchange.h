#pragma once

#include "link/Cancel.h"

#include <QByteArray>
#include <QString>

#include <chrono>

class NameLookup;

// One blocking HTTP GET on libcurl, with handles of its own.
namespace Http {

using namespace std::chrono_literals;
using Cancel = ::Cancel;

inline constexpr qsizetype kMaxBody = qsizetype(16) * 1024 * 1024;

struct Options {
    std::chrono::milliseconds connectTimeout = 5s; // name lookup included, for each connection made
    std::chrono::milliseconds stallTimeout = 10s;  // this long without a byte arriving gives up
    std::chrono::milliseconds totalTimeout = 60s;  // everything, redirects included
    long maxRedirects = 10;                        // -1: no limit
    qsizetype maxBody = kMaxBody;                  // the rest of a longer body is not read
    NameLookup *names = nullptr;                   // where names are looked up; null: NameLookup::forExchange()
    bool direct = false;                           // no proxy, whatever the environment or the system names
};

// Why an exchange ended before its end. With no reply (`opened` false) it is
// why there was none; with one, what cut its body short.
enum class Failure {
    None,           // the reply came whole (or up to the body limit: see cutAtLimit)
    BadUrl,         // not an http or https URL libcurl can take
    NameNotFound,   // the name service knows no address for the host
    Refused,        // no address took the connection
    ConnectTimeout, // no connection within the connect limit, the lookup included
    Stalled,        // no byte for the stall limit
    TotalTimeout,   // the total limit passed
    Cancelled,      // Cancel::cancel()
    OutOfMemory,
    Protocol, // anything else: a reply libcurl could not read, too many redirects, ...
};

struct Result {
    int code = 0;        // CURLcode of the last request; ours for an end made here
                         // (CURLE_OPERATION_TIMEDOUT for a stall, CURLE_ABORTED_BY_CALLBACK
                         // for a cancel, CURLE_COULDNT_RESOLVE_HOST for a name without address)
    long status = 0;     // HTTP status of the last response, 0 when none came
    bool opened = false; // the final response's head came: `body` is the reply, whole or cut short
    QByteArray body;
    Failure failure = Failure::None;
    bool cutAtLimit = false; // the body reached Options::maxBody; more came and was left unread
    qsizetype bodyBytes = 0; // bytes of the final response's body kept (body.size() before it is moved)
    std::chrono::microseconds elapsed {0};
};

// Russian words for the log: "соединение отклонено", "нет соединения за 5 с",
// ...; the limits named are those of `options`. Empty for Failure::None.
QString failureText(Failure failure, const Options &options = {});
// "ответ обрезан на 16 МиБ", with the limit of `options`.
QString cutText(const Options &options = {});
// The whole of it for the log: "HTTP 200", "HTTP 200, нет данных 10 с",
// "HTTP 200, ответ обрезан на 16 МиБ", "соединение отклонено", ...
QString outcomeText(const Result &result, const Options &options = {});

inline constexpr char kAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";

// The typed text as it may stand in a request line: control characters,
// space, DEL and every non-ASCII byte of its UTF-8 are percent-encoded;
// everything else, "%" included, goes as typed. A high surrogate at the very
// end is the first half of a character cut off and is dropped; any other
// lone surrogate counts as U+FFFD.
QByteArray requestLineUrl(const QString &text);

// GET of `url` (http or https only). Never throws, out of memory included;
// reports what happened. `cancel`, when given, ends it at once from any
// thread, whatever it waits on (a name, a connection, a silent board); the
// result is then Failure::Cancelled with no reply.
Result get(const QString &url, const Options &options = {}, Cancel *cancel = nullptr);

} // namespace Http
