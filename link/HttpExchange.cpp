#include "link/HttpExchange.h"

#include "link/CurlGlobal.h"
#include "link/CurlOptions.h"
#include "link/HttpTransfer.h"
#include "link/NameLookup.h"

#ifdef _WIN32
#include <ws2tcpip.h>
#include "link/HttpProxyWin.h"
#else
#include <netdb.h>
#include <sys/socket.h>
#endif

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace Http {
namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct EasyDeleter {
    void operator()(CURL *h) const { curl_easy_cleanup(h); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

struct MultiDeleter {
    void operator()(CURLM *m) const { curl_multi_cleanup(m); }
};
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

struct SlistDeleter {
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

struct UrlDeleter {
    void operator()(CURLU *u) const { curl_url_cleanup(u); }
};
struct TextDeleter {
    void operator()(char *text) const { curl_free(text); }
};

// Appends a line; the list stays as it was when there is no memory for it.
void append(Slist &list, const char *line)
{
    curl_slist *head = list.release();
    curl_slist *grown = curl_slist_append(head, line);
    list.reset(grown ? grown : head);
    if (!grown)
        throw std::bad_alloc();
}

bool isHttpUrl(const QByteArray &url)
{
    const QByteArray lower = url.left(8).toLower();
    return lower.startsWith("http://") || lower.startsWith("https://");
}

// QString::toUtf8 writes a lone surrogate as "?", which would turn the rest
// of a path into a query. It stands for no character, so it goes as U+FFFD,
// like the undecodable bytes that QString::fromUtf8 already gives as U+FFFD.
// A high surrogate at the very end is half of a character that a cut left
// out, and goes with it.
QString withoutLoneSurrogates(const QString &text)
{
    QString out = text; // shares the text until the first replacement
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
            ++i;
        else if (out[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

QString seconds(milliseconds limit)
{
    if (limit.count() % 1000 == 0)
        return QStringLiteral("%1 с").arg(limit.count() / 1000);
    return QStringLiteral("%1 мс").arg(limit.count());
}

// Host and port of a URL as libcurl parses it; nullopt when it does not.
struct Target {
    std::string host; // IPv6 literals keep their brackets
    int port = 0;
    std::string scheme;
};

std::optional<Target> targetOf(const QByteArray &url)
{
    const std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
    if (!u)
        throw std::bad_alloc();
    if (curl_url_set(u.get(), CURLUPART_URL, url.constData(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK)
        return std::nullopt;
    char *host = nullptr, *port = nullptr, *scheme = nullptr;
    const CURLUcode h = curl_url_get(u.get(), CURLUPART_HOST, &host, 0);
    const std::unique_ptr<char, TextDeleter> hostText(host);
    const CURLUcode p = curl_url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
    const std::unique_ptr<char, TextDeleter> portText(port);
    const CURLUcode s = curl_url_get(u.get(), CURLUPART_SCHEME, &scheme, 0);
    const std::unique_ptr<char, TextDeleter> schemeText(scheme);
    if (h == CURLUE_OUT_OF_MEMORY || p == CURLUE_OUT_OF_MEMORY || s == CURLUE_OUT_OF_MEMORY)
        throw std::bad_alloc();
    if (h != CURLUE_OK || p != CURLUE_OK || s != CURLUE_OK)
        return std::nullopt;
    return Target {host, std::atoi(port), scheme};
}

// Host and port of a proxy as libcurl reads CURLOPT_PROXY or the
// environment: [scheme://][user[:password]@]host[:port]; 1080 without a port
// (443 for an https proxy).
std::optional<Target> proxyTargetOf(const std::string &proxy)
{
    std::string rest = proxy;
    std::string scheme;
    if (const size_t at = rest.find("://"); at != std::string::npos) {
        scheme = rest.substr(0, at);
        rest = rest.substr(at + 3);
    }
    rest = rest.substr(0, rest.find('/'));
    if (const size_t at = rest.rfind('@'); at != std::string::npos)
        rest = rest.substr(at + 1);
    Target t;
    t.port = scheme == "https" ? 443 : 1080;
    size_t colon = std::string::npos;
    if (!rest.empty() && rest.front() == '[') {
        const size_t close = rest.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        t.host = rest.substr(0, close + 1);
        colon = rest.find(':', close);
    } else {
        colon = rest.find(':');
        t.host = rest.substr(0, colon);
    }
    if (colon != std::string::npos)
        t.port = std::atoi(rest.c_str() + colon + 1);
    if (t.host.empty())
        return std::nullopt;
    return t;
}

#ifndef _WIN32
// The proxy the environment names for `scheme`, as libcurl documents its
// reading of it: <scheme>_proxy (for http only in lower case), then
// all_proxy and ALL_PROXY.
std::string environmentProxy(const std::string &scheme)
{
    const auto get = [](const std::string &name) -> const char * {
        const char *value = std::getenv(name.c_str());
        return value && *value ? value : nullptr;
    };
    const char *value = get(scheme + "_proxy");
    if (!value && scheme != "http") {
        std::string upper = scheme + "_PROXY";
        std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return char(std::toupper(uchar(c))); });
        value = get(upper);
    }
    if (!value)
        value = get("all_proxy");
    if (!value)
        value = get("ALL_PROXY");
    return value ? value : std::string();
}
#endif

bool isLocalhost(std::string host)
{
    std::transform(host.begin(), host.end(), host.begin(), [](char c) { return char(std::tolower(uchar(c))); });
    return host == "localhost" || (host.size() > 10 && host.compare(host.size() - 10, 10, ".localhost") == 0);
}

// The addresses of a numeric host, found without asking anyone.
std::vector<IpAddress> numericAddresses(const std::string &host)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo *found = nullptr;
    std::vector<IpAddress> addresses;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return addresses;
    for (const addrinfo *a = found; a; a = a->ai_next) {
        if (a->ai_family == AF_INET)
            addresses.push_back(IpAddress::ipv4(reinterpret_cast<const sockaddr_in *>(a->ai_addr)->sin_addr));
        else if (a->ai_family == AF_INET6)
            addresses.push_back(IpAddress::ipv6(reinterpret_cast<const sockaddr_in6 *>(a->ai_addr)->sin6_addr));
    }
    ::freeaddrinfo(found);
    return addresses;
}

// One GET and the redirects it leads to, driven through a multi handle so
// that a cancel can end any wait at once (curl_multi_wakeup).
class Exchange
{
public:
    Exchange(const Options &options, Cancel *cancel)
        : m_options(options)
        , m_cancel(cancel)
    { }

    Result run(const QString &text);

private:
    enum class End { Done, Stalled, Cancelled };
    struct Try {
        CURLcode code = CURLE_OK;
        End end = End::Done;
        bool connectBound = false; // the connect limit was the nearer one
        bool connected = false;
    };
    struct Seeded {
        bool ok = true;
        Failure failure = Failure::None;
    };

    Result finish(Failure failure, CURLcode code);
    bool setUp();
    Try request(const QByteArray &url);
    Try perform();
    Seeded seed(const Target &target, bool &resolveAllowed);

    milliseconds left(Steady::time_point from, milliseconds limit) const
    {
        return std::chrono::duration_cast<milliseconds>(from + limit - Steady::now());
    }

    Options m_options;
    Cancel *m_cancel;
    Steady::time_point m_start = Steady::now();
    Steady::time_point m_requestStart = m_start;
    // Declared so that the multi handle, whose clean-up closes connections
    // through the transfer's callback, goes first and the easy handle last.
    Easy m_easy;
    std::unique_ptr<HttpTransfer> m_transfer;
    Multi m_multi;
    Slist m_headers;
    Slist m_resolve;
    std::map<std::string, std::vector<IpAddress>> m_known; // names looked up, by name
    bool m_stalled = false;
    long m_status = 0;
};

Result Exchange::finish(Failure failure, CURLcode code)
{
    Result r;
    r.code = code;
    r.status = m_status;
    r.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - m_start);
    r.failure = failure;
    if (m_transfer && failure != Failure::Cancelled && failure != Failure::OutOfMemory && m_transfer->opened()) {
        r.opened = true;
        r.cutAtLimit = m_transfer->cutAtLimit();
        r.bodyBytes = m_transfer->bodySize();
        r.body = m_transfer->takeBody();
    }
    return r;
}

bool Exchange::setUp()
{
    m_easy.reset(curl_easy_init());
    m_multi.reset(curl_multi_init());
    if (!m_easy || !m_multi)
        return false;
    for (const char *line : {"Cache-Control: no-cache", "Pragma: no-cache"})
        append(m_headers, line);
    m_transfer = std::make_unique<HttpTransfer>(m_easy.get(), m_options.maxBody, m_options.stallTimeout);
    return true;
}

Result Exchange::run(const QString &text)
{
    const QByteArray first = requestLineUrl(text);
    if (!isHttpUrl(first))
        return finish(Failure::BadUrl, CURLE_UNSUPPORTED_PROTOCOL);
    if (!CurlGlobal::ready())
        return finish(Failure::Protocol, CURLE_FAILED_INIT);
    // libcurl takes 0 for "no limit", and 7.88 lets a negative time-out by.
    if (m_options.connectTimeout <= 0ms || m_options.stallTimeout <= 0ms || m_options.totalTimeout <= 0ms)
        return finish(Failure::Protocol, CURLE_BAD_FUNCTION_ARGUMENT);
    if (!setUp())
        return finish(Failure::Protocol, CURLE_FAILED_INIT);

    CurlOptions set(m_easy.get());
    set.set(CURLOPT_PROTOCOLS_STR, "http,https")
        .set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https")
        // Redirects are followed here, request by request, with libcurl's
        // own rules (HttpTransfer::headEnded): only so does the reply box
        // get the body of a 3xx that libcurl would not follow, and does every
        // name go through the bounded lookup.
        .set(CURLOPT_FOLLOWLOCATION, 0L)
        .set(CURLOPT_MAXREDIRS, m_options.maxRedirects)
        // Send the path as typed: no folding of "/../" or "/./".
        .set(CURLOPT_PATH_AS_IS, 1L)
        .set(CURLOPT_USERAGENT, kAgent)
        .set(CURLOPT_HTTPHEADER, m_headers.get())
        .set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
        .set(CURLOPT_NOSIGNAL, 1L);
    m_transfer->attach(set);
    if (!set.allSet())
        return finish(Failure::Protocol, set.failure());

    QByteArray url = first;
    for (long followed = 0;; ++followed) {
        m_transfer->beginRequest(url, m_options.maxRedirects < 0 || followed < m_options.maxRedirects);
        const Try t = request(url);
        curl_easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &m_status);
        if (t.end == End::Cancelled)
            return finish(Failure::Cancelled, CURLE_ABORTED_BY_CALLBACK);
        if (m_transfer->outOfMemory() || t.code == CURLE_OUT_OF_MEMORY)
            return finish(Failure::OutOfMemory, CURLE_OUT_OF_MEMORY);
        if (t.end == End::Stalled)
            return finish(Failure::Stalled, CURLE_OPERATION_TIMEDOUT);
        if (m_transfer->tooManyRedirects())
            return finish(Failure::Protocol, CURLE_TOO_MANY_REDIRECTS);
        const bool requestEnded = t.code == CURLE_OK || (t.code == CURLE_WRITE_ERROR && m_transfer->stoppedForNext());
        if (requestEnded && !m_transfer->next().isEmpty()) {
            url = m_transfer->next();
            continue;
        }
        // libcurl took the response as whole: so it is, though its head may
        // have closed without the blank line.
        if (t.code == CURLE_OK && m_status != 0)
            m_transfer->markOpened();
        switch (t.code) {
        case CURLE_OK: return finish(Failure::None, t.code);
        case CURLE_WRITE_ERROR: return finish(m_transfer->cutAtLimit() ? Failure::None : Failure::Protocol, t.code);
        case CURLE_OPERATION_TIMEDOUT:
            return finish(t.connectBound ? Failure::ConnectTimeout : Failure::TotalTimeout, t.code);
        case CURLE_COULDNT_CONNECT: return finish(Failure::Refused, t.code);
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return finish(Failure::NameNotFound, t.code);
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return finish(followed == 0 && !t.connected ? Failure::BadUrl : Failure::Protocol, t.code);
        default: return finish(Failure::Protocol, t.code);
        }
    }
}

// Hands libcurl the addresses of `target` (CURLOPT_RESOLVE), looked up here
// within what is left of the limits; or, where libcurl finds them without a
// thread (an IPv6 literal, "localhost"), lets it.
Exchange::Seeded Exchange::seed(const Target &target, bool &resolveAllowed)
{
    const std::string &host = target.host;
    if (host.empty() || host.front() == '[' || isLocalhost(host)) {
        resolveAllowed = true;
        return {};
    }
    auto known = m_known.find(host);
    if (known == m_known.end()) {
        std::vector<IpAddress> addresses = numericAddresses(host);
        if (addresses.empty()) {
            const milliseconds connect = left(m_requestStart, m_options.connectTimeout);
            const milliseconds total = left(m_start, m_options.totalTimeout);
            const milliseconds stall = std::chrono::duration_cast<milliseconds>(m_transfer->stallDue() - Steady::now());
            const milliseconds limit = std::max(0ms, std::min({connect, total, stall}));
            const NameLookup::Answer answer
                = (m_options.names ? *m_options.names : NameLookup::forExchange()).find(host, limit, m_cancel);
            switch (answer.outcome) {
            case NameLookup::Outcome::Found: addresses = answer.addresses; break;
            case NameLookup::Outcome::NotFound: return {false, Failure::NameNotFound};
            case NameLookup::Outcome::Cancelled: return {false, Failure::Cancelled};
            case NameLookup::Outcome::TimedOut:
                m_stalled = stall <= std::min(connect, total);
                return {false, total < connect && !m_stalled ? Failure::TotalTimeout : Failure::ConnectTimeout};
            }
        }
        known = m_known.emplace(host, std::move(addresses)).first;
    }
    std::string entry = host + ':' + std::to_string(target.port) + ':';
    for (size_t i = 0; i < known->second.size(); ++i) {
        const IpAddress &a = known->second[i];
        entry += (i ? "," : "") + (a.family == AF_INET6 ? '[' + a.text() + ']' : a.text());
    }
    append(m_resolve, entry.c_str());
    return {};
}

Exchange::Try Exchange::request(const QByteArray &url)
{
    m_requestStart = Steady::now();
    const std::optional<Target> target = targetOf(url);
#ifdef _WIN32
    // The proxy the user's Internet settings name for this address, as the
    // system's own client would take it; none set leaves libcurl direct,
    // not looking at the environment.
    const std::string proxyText = m_options.direct ? std::string() : systemProxyFor(url).toStdString();
#else
    const std::string proxyText = target && !m_options.direct ? environmentProxy(target->scheme) : std::string();
#endif
    bool resolveAllowed = false;
    const auto failed = [](Failure f) {
        Try t;
        t.code = f == Failure::NameNotFound ? CURLE_COULDNT_RESOLVE_HOST : CURLE_OPERATION_TIMEDOUT;
        t.connectBound = f == Failure::ConnectTimeout;
        if (f == Failure::Cancelled)
            t.end = End::Cancelled;
        return t;
    };
    const auto seeded = [&](const Seeded &s) {
        Try t = failed(s.failure);
        if (m_stalled)
            t.end = End::Stalled;
        return t;
    };
    // Going direct, the board's name is the one libcurl will need: looked up
    // before it asks. Through a proxy it may need the proxy's name instead,
    // or none: each is looked up when libcurl asks for it.
    if (target && proxyText.empty()) {
        const Seeded s = seed(*target, resolveAllowed);
        if (!s.ok)
            return seeded(s);
    }
    Try t;
    // Each try ends at the first name libcurl wants that it has not been
    // given; nothing has been sent by then.
    for (int tries = 0; tries < 4; ++tries) {
        const milliseconds connect = left(m_requestStart, m_options.connectTimeout);
        const milliseconds total = left(m_start, m_options.totalTimeout);
        if (total <= 0ms)
            return failed(Failure::TotalTimeout);
        if (connect <= 0ms)
            return failed(Failure::ConnectTimeout);
        CurlOptions set(m_easy.get());
        set.set(CURLOPT_URL, url.constData())
            .set(CURLOPT_RESOLVE, m_resolve.get())
            .set(CURLOPT_CONNECTTIMEOUT_MS, long(connect.count()))
            .set(CURLOPT_TIMEOUT_MS, long(total.count()));
#ifdef _WIN32
        set.set(CURLOPT_PROXY, proxyText.c_str());
#else
        // An empty proxy keeps libcurl from reading one from the environment.
        if (m_options.direct)
            set.set(CURLOPT_PROXY, "");
#endif
        if (!set.allSet()) {
            t.code = set.failure();
            return t;
        }
        m_transfer->beginTry(resolveAllowed);
        t = perform();
        t.connected = m_transfer->connected();
        t.connectBound = !t.connected && connect <= total;
        if (t.end != End::Done || !m_transfer->refusedLookup() || !target)
            return t;
        Seeded s;
        if (t.code == CURLE_COULDNT_RESOLVE_PROXY) {
            const std::optional<Target> proxyTarget = proxyTargetOf(proxyText);
            if (!proxyTarget)
                return t;
            s = seed(*proxyTarget, resolveAllowed);
        } else {
            s = seed(*target, resolveAllowed);
        }
        if (!s.ok)
            return seeded(s);
    }
    return t;
}

// One request on the multi handle, until it ends, the stall limit falls
// due, or a cancel comes.
Exchange::Try Exchange::perform()
{
    Try t;
    CURLM *multi = m_multi.get();
    if (curl_multi_add_handle(multi, m_easy.get()) != CURLM_OK) {
        t.code = CURLE_OUT_OF_MEMORY;
        return t;
    }
    const CancelHook hook(m_cancel, [multi] { curl_multi_wakeup(multi); });
    for (;;) {
        if (hook.cancelled()) {
            t.end = End::Cancelled;
            break;
        }
        int running = 0;
        const CURLMcode performed = curl_multi_perform(multi, &running);
        m_transfer->noteArrivals();
        if (performed != CURLM_OK) {
            t.code = performed == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int queued = 0;
            t.code = CURLE_FAILED_INIT;
            while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg == CURLMSG_DONE)
                    t.code = msg->data.result;
            }
            break;
        }
        const Steady::time_point now = Steady::now();
        if (now >= m_transfer->stallDue()) {
            t.end = End::Stalled;
            break;
        }
        // Wake when libcurl wants to, or when the stall limit falls due,
        // whichever comes first: to the millisecond, not at a tick.
        long wanted = -1;
        curl_multi_timeout(multi, &wanted);
        const auto due = std::chrono::ceil<milliseconds>(m_transfer->stallDue() - now).count();
        const long wait = long(wanted < 0 ? due : std::min<long long>(wanted, due));
        curl_multi_poll(multi, nullptr, 0, int(std::max(wait, 0L)), nullptr);
    }
    curl_multi_remove_handle(multi, m_easy.get());
    return t;
}

} // namespace

QString failureText(Failure failure, const Options &options)
{
    switch (failure) {
    case Failure::None: return {};
    case Failure::BadUrl: return QStringLiteral("не отправлен: адрес не http:// и не https://");
    case Failure::NameNotFound: return QStringLiteral("имя не найдено");
    case Failure::Refused: return QStringLiteral("соединение отклонено");
    case Failure::ConnectTimeout: return QStringLiteral("нет соединения за %1").arg(seconds(options.connectTimeout));
    case Failure::Stalled: return QStringLiteral("нет данных %1").arg(seconds(options.stallTimeout));
    case Failure::TotalTimeout: return QStringLiteral("превышено время %1").arg(seconds(options.totalTimeout));
    case Failure::Cancelled: return QStringLiteral("отменено");
    case Failure::OutOfMemory: return QStringLiteral("не хватило памяти");
    case Failure::Protocol: return QStringLiteral("ошибка протокола");
    }
    return {};
}

namespace {

// What libcurl made of a reply it could not read, as far as its code tells.
QString protocolText(int code)
{
    switch (code) {
    case CURLE_GOT_NOTHING: return QStringLiteral("соединение закрыто без ответа");
    case CURLE_PARTIAL_FILE: return QStringLiteral("ответ короче объявленного");
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return QStringLiteral("соединение оборвалось");
    case CURLE_WEIRD_SERVER_REPLY: return QStringLiteral("ответ не по HTTP");
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("слишком много перенаправлений");
    default: return QStringLiteral("ошибка протокола (libcurl %1)").arg(code);
    }
}

} // namespace

QString outcomeText(const Result &result, const Options &options)
{
    const QString why
        = result.failure == Failure::Protocol ? protocolText(result.code) : failureText(result.failure, options);
    if (!result.opened)
        return why.isEmpty() ? QStringLiteral("нет ответа") : why;
    QString text = QStringLiteral("HTTP %1").arg(result.status);
    if (!why.isEmpty())
        text += QStringLiteral(", ") + why;
    if (result.cutAtLimit)
        text += QStringLiteral(", ") + cutText(options);
    return text;
}

QString cutText(const Options &options)
{
    const qsizetype mib = qsizetype(1024) * 1024;
    const QString limit = options.maxBody % mib == 0 ? QStringLiteral("%1 МиБ").arg(options.maxBody / mib)
                                                     : QStringLiteral("%1 байт").arg(options.maxBody);
    return QStringLiteral("ответ обрезан на %1").arg(limit);
}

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

Result get(const QString &url, const Options &options, Cancel *cancel)
{
    const Steady::time_point start = Steady::now();
    try {
        return Exchange(options, cancel).run(url);
    } catch (const std::bad_alloc &) {
        Result r;
        r.code = CURLE_OUT_OF_MEMORY;
        r.failure = Failure::OutOfMemory;
        r.elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Steady::now() - start);
        return r;
    }
}

} // namespace Http
