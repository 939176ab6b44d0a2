#include "link/HttpExchange.h"

#include "link/CurlGlobal.h"
#include "link/CurlOptions.h"
#include "link/HttpTransfer.h"

#ifdef _WIN32
#include "link/HttpProxyWin.h"
#endif

#include <curl/curl.h>

#include <memory>
#include <new>

namespace Http {
namespace {

struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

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
    HttpTransfer transfer(easy.get(), options.maxBody, options.stallTimeout);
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
        .set(CURLOPT_TIMEOUT_MS, long(options.totalTimeout.count()));
#ifdef _WIN32
    // The proxy the user's Internet settings name for this address, as the
    // system's own client would take it; none set leaves libcurl direct,
    // not looking at the environment.
    const QByteArray proxy = systemProxyFor(url);
    set.set(CURLOPT_PROXY, proxy.constData());
#endif
    transfer.attach(set);
    if (!set.allSet())
        return failed(set.failure());

    Result result;
    result.code = curl_easy_perform(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    // Once the final head is in, any failure only cuts the body short.
    result.opened = transfer.opened() && !transfer.outOfMemory() && result.code != CURLE_OUT_OF_MEMORY;
    if (result.opened)
        result.body = transfer.takeBody();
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
