#include "HttpExchange.h"

#include "CurlLibrary.h"

#ifdef _WIN32
#include "HttpProxyWin.h"
#endif

#include <algorithm>
#include <memory>

namespace Http {
namespace {

struct EasyDeleter {
    const CurlLibrary *curl;
    void operator()(CURL *h) const { curl->easy_cleanup(h); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    const CurlLibrary *curl;
    void operator()(curl_slist *l) const { curl->slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// A body announced as larger than this still arrives whole, only not into
// one buffer made ready beforehand.
constexpr curl_off_t kMaxReserve = 256 * 1024 * 1024;

struct Sink {
    QByteArray *body;
    const CurlLibrary *curl;
    CURL *handle;
    bool sized = false;
};

size_t collect(char *data, size_t size, size_t count, void *userdata)
{
    auto *sink = static_cast<Sink *>(userdata);
    if (!sink->sized) {
        // Growing a large body piece by piece copies it over and over, and
        // leaves the old copies in the heap.
        sink->sized = true;
        curl_off_t length = -1;
        if (sink->curl->easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK
            && length > 0)
            sink->body->reserve(qsizetype(std::min(length, kMaxReserve)));
    }
    sink->body->append(data, qsizetype(size * count));
    return size * count;
}

bool isHttpUrl(const QByteArray &url)
{
    const QByteArray lower = url.left(8).toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

// After a response has begun, these end the body early rather than deny it:
// what arrived so far is the reply.
bool cutShort(CURLcode code)
{
    return code == CURLE_PARTIAL_FILE || code == CURLE_RECV_ERROR
           || code == CURLE_OPERATION_TIMEDOUT;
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

Result get(const QString &text, const Options &options)
{
    Result result;
    const QByteArray url = requestLineUrl(text);
    if (!isHttpUrl(url)) {
        result.code = CURLE_UNSUPPORTED_PROTOCOL;
        return result;
    }

    const CurlLibrary *curl = CurlLibrary::get();
    if (!curl) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }

    // Made before the handle, so that it outlives the handle that points at it.
    Slist headers(nullptr, SlistDeleter{curl});
    for (const char *line : {"Cache-Control: no-cache", "Pragma: no-cache"}) {
        // Appending returns the same head, or null leaving the list as it was.
        curl_slist *head = headers.release();
        curl_slist *grown = curl->slist_append(head, line);
        headers.reset(grown ? grown : head);
        if (!grown) {
            result.code = CURLE_OUT_OF_MEMORY;
            return result;
        }
    }

    Easy easy(curl->easy_init(), EasyDeleter{curl});
    if (!easy) {
        result.code = CURLE_FAILED_INIT;
        return result;
    }
    CURL *h = easy.get();

    curl->easy_setopt(h, CURLOPT_URL, url.constData());
    curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(h, CURLOPT_MAXREDIRS, options.maxRedirects);
    // Send the path as typed: no folding of "/../" or "/./".
    curl->easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl->easy_setopt(h, CURLOPT_USERAGENT, kAgent);
    curl->easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    curl->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(options.connectTimeout.count()));
    curl->easy_setopt(h, CURLOPT_TIMEOUT_MS, long(options.totalTimeout.count()));
    curl->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(options.stallTimeout.count()));
#ifdef _WIN32
    // The computer's own proxy settings, as the system's HTTP client takes
    // them; an empty name keeps libcurl from looking at the environment.
    const QByteArray proxy = systemProxyFor(url);
    curl->easy_setopt(h, CURLOPT_PROXY, proxy.constData());
#endif
    curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    Sink sink{&result.body, curl, h};
    curl->easy_setopt(h, CURLOPT_WRITEDATA, &sink);

    const CURLcode code = curl->easy_perform(h);
    result.code = code;
    curl->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
    result.opened = code == CURLE_OK || (result.status != 0 && cutShort(code));
    if (!result.opened)
        result.body.clear();
    return result;
}

} // namespace Http
