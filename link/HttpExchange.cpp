#include "HttpExchange.h"

#include "CurlGlobal.h"
#include "CurlOptions.h"

#include <curl/curl.h>

#ifdef __linux__
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>

namespace Http {
namespace {

using Steady = std::chrono::steady_clock;

struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// What libcurl's callbacks see of one exchange. None of them may let an
// exception out into libcurl's C frames.
struct Exchange {
    CURL *handle = nullptr;
    qsizetype maxBody = kMaxBody;
    Steady::duration stall{};
    Steady::time_point lastByte = Steady::now();
    curl_off_t lastCount = 0;
    curl_socket_t socket = CURL_SOCKET_BAD; // the connection's, once made
    curl_socket_t lastSocket = CURL_SOCKET_BAD;
    std::uint64_t lastSocketBytes = 0;
    bool location = false; // the head so far names a place to go on to
    bool opened = false;
    bool outOfMemory = false;
    QByteArray body;
};

bool startsWithNoCase(std::string_view line, std::string_view prefix)
{
    return line.size() >= prefix.size()
           && std::equal(prefix.begin(), prefix.end(), line.begin(),
                         [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b + 32) : b); });
}

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// libcurl hands over every head line by line: those of 1xx answers, of
// redirects it follows, then of the final response. Only the end of that
// last head opens the exchange; a failure before it is no reply at all.
// (A proxy's CONNECT heads are kept out: CURLOPT_SUPPRESS_CONNECT_HEADERS.)
size_t headLine(char *data, size_t size, size_t count, void *userdata)
{
    auto *ex = static_cast<Exchange *>(userdata);
    const std::string_view line(data, size * count);
    ex->lastByte = Steady::now();
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(ex->handle, CURLINFO_RESPONSE_CODE, &status);
        const bool interim = status >= 100 && status < 200;
        // libcurl follows every 3xx that names a non-empty Location (or fails
        // trying); its body is skipped.
        const bool followed = status >= 300 && status < 400 && ex->location;
        if (!interim && !followed)
            ex->opened = true;
        ex->location = false;
    } else if (startsWithNoCase(line, "location:") && !isBlank(line.substr(9))) {
        ex->location = true;
    }
    return line.size();
}

// Room for `more` bytes, never beyond the body limit: doubling on its own,
// QByteArray would reserve up to twice the limit.
void makeRoom(Exchange &ex, qsizetype more)
{
    QByteArray &body = ex.body;
    if (body.capacity() - body.size() >= more)
        return;
    qsizetype want = std::max(body.size() * 2, body.size() + more);
    if (body.isEmpty()) {
        // A body announced in advance gets its buffer at once, so that a
        // large one is not copied over and over as it grows.
        curl_off_t length = -1;
        if (curl_easy_getinfo(ex.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK
            && length > 0)
            want = std::max(want, qsizetype(std::min<curl_off_t>(length, ex.maxBody)));
    }
    body.reserve(std::min(want, ex.maxBody));
}

size_t bodyPart(char *data, size_t size, size_t count, void *userdata)
{
    auto *ex = static_cast<Exchange *>(userdata);
    const size_t length = size * count;
    ex->lastByte = Steady::now();
    // Only the final response's body comes here.
    ex->opened = true;
    const size_t take = std::min(length, size_t(ex->maxBody - ex->body.size()));
    try {
        makeRoom(*ex, qsizetype(take));
        ex->body.append(data, qsizetype(take));
    } catch (const std::bad_alloc &) {
        ex->outOfMemory = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    // Past the limit: stop reading now; what arrived is the reply.
    return take == length ? length : 0;
}

// Whether the connection has taken in bytes since last asked. The kernel
// counts what no callback sees: a head line not yet whole, a skipped
// redirect body, TLS records.
bool socketReceived(Exchange &ex)
{
#ifdef __linux__
    const curl_socket_t fd = ex.socket;
    tcp_info info{};
    socklen_t size = sizeof info;
    if (fd == CURL_SOCKET_BAD || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return false;
    const bool more = fd != ex.lastSocket ? info.tcpi_bytes_received > 0
                                          : info.tcpi_bytes_received > ex.lastSocketBytes;
    ex.lastSocket = fd;
    ex.lastSocketBytes = info.tcpi_bytes_received;
    return more;
#else
    (void)ex;
    return false;
#endif
}

// Each connection's socket as libcurl makes it (CURLINFO_ACTIVESOCKET knows
// of it only once the transfer is over). A socket closed meanwhile has its
// number taken by the next one made, or answers no TCP_INFO.
int madeSocket(void *userdata, curl_socket_t fd, curlsocktype purpose)
{
    if (purpose == CURLSOCKTYPE_IPCXN)
        static_cast<Exchange *>(userdata)->socket = fd;
    return CURL_SOCKOPT_OK;
}

// Gives up once no byte has arrived for the stall time. libcurl calls this
// at least about once a second, also while nothing comes.
int progress(void *userdata, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto *ex = static_cast<Exchange *>(userdata);
    const Steady::time_point now = Steady::now();
    const bool counted = received != ex->lastCount;
    ex->lastCount = received;
    if (socketReceived(*ex) || counted)
        ex->lastByte = now;
    return now - ex->lastByte >= ex->stall ? 1 : 0;
}

bool isHttpUrl(const QByteArray &url)
{
    const QByteArray lower = url.left(8).toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

// QString::toUtf8 writes a lone surrogate as "?", which would turn the rest
// of a path into a query. It stands for no character, so it goes as U+FFFD,
// like the undecodable bytes that QString::fromUtf8 already gives as U+FFFD.
QString withoutLoneSurrogates(const QString &text)
{
    QString out = text; // shares the text until the first replacement
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

Result failed(CURLcode code)
{
    Result r;
    r.code = code;
    return r;
}

Result exchange(const QString &text, const Options &options)
{
    const QByteArray url = requestLineUrl(text);
    if (!isHttpUrl(url))
        return failed(CURLE_UNSUPPORTED_PROTOCOL);
    if (!CurlGlobal::ready())
        return failed(CURLE_FAILED_INIT);
    // libcurl takes 0 for "no limit", and 7.88 lets a negative time-out by.
    if (options.connectTimeout <= 0ms || options.stallTimeout <= 0ms || options.totalTimeout <= 0ms)
        return failed(CURLE_BAD_FUNCTION_ARGUMENT);

    // Made before the handle, so that it outlives the handle that points at it.
    Slist headers;
    for (const char *line : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        // Appending returns the same head, or null leaving the list as it was.
        curl_slist *head = headers.release();
        curl_slist *grown = curl_slist_append(head, line);
        headers.reset(grown ? grown : head);
        if (!grown)
            return failed(CURLE_OUT_OF_MEMORY);
    }

    Easy easy(curl_easy_init());
    if (!easy)
        return failed(CURLE_FAILED_INIT);
    Exchange ex;
    ex.handle = easy.get();
    ex.maxBody = std::max<qsizetype>(options.maxBody, 0);
    ex.stall = options.stallTimeout;

    CurlOptions set(easy.get());
    set.set(CURLOPT_URL, url.constData())
        .set(CURLOPT_PROTOCOLS_STR, "http,https")
        .set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https")
        .set(CURLOPT_FOLLOWLOCATION, 1L)
        .set(CURLOPT_MAXREDIRS, options.maxRedirects)
        // Send the path as typed: no folding of "/../" or "/./".
        .set(CURLOPT_PATH_AS_IS, 1L)
        .set(CURLOPT_USERAGENT, kAgent)
        .set(CURLOPT_HTTPHEADER, headers.get())
        .set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
        .set(CURLOPT_NOSIGNAL, 1L)
        // The threaded resolver's lookup counts toward the connect limit,
        // but libcurl would wait for a lookup still running when the limit
        // passes (getaddrinfo cannot be stopped): 10 s and more with a name
        // server that never answers. This leaves that thread to finish on
        // its own. An own lookup handed over with CURLOPT_RESOLVE would not
        // cover a redirect to another host nor the name of a proxy.
        .set(CURLOPT_QUICK_EXIT, 1L)
        .set(CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()))
        .set(CURLOPT_TIMEOUT_MS, long(options.totalTimeout.count()))
        .set(CURLOPT_NOPROGRESS, 0L)
        .set(CURLOPT_XFERINFOFUNCTION, progress)
        .set(CURLOPT_XFERINFODATA, &ex)
        .set(CURLOPT_SOCKOPTFUNCTION, madeSocket)
        .set(CURLOPT_SOCKOPTDATA, &ex)
        .set(CURLOPT_HEADERFUNCTION, headLine)
        .set(CURLOPT_HEADERDATA, &ex)
        .set(CURLOPT_WRITEFUNCTION, bodyPart)
        .set(CURLOPT_WRITEDATA, &ex);
    if (!set.allSet())
        return failed(set.failure());

    Result result;
    result.code = curl_easy_perform(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    // Once the final head is in, any failure only cuts the body short.
    result.opened = ex.opened && !ex.outOfMemory && result.code != CURLE_OUT_OF_MEMORY;
    if (result.opened)
        result.body = std::move(ex.body);
    return result;
}

} // namespace

QByteArray requestLineUrl(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = withoutLoneSurrogates(text).toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

Result get(const QString &url, const Options &options)
{
    try {
        return exchange(url, options);
    } catch (const std::bad_alloc &) {
        return failed(CURLE_OUT_OF_MEMORY);
    }
}

} // namespace Http
