#include "link/HttpTransfer.h"

#ifdef __linux__
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#ifdef _WIN32
#include <winsock2.h>
#include <mstcpip.h>
#endif

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string_view>

namespace {

bool startsWithNoCase(std::string_view line, std::string_view prefix)
{
    return line.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), line.begin(), [](char a, char b) {
               return a == (b >= 'A' && b <= 'Z' ? char(b + 32) : b);
           });
}

// libcurl's own idea of white space in a header.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A header's value as libcurl takes it: from the first non-space after the
// colon to the end of the line (the first CR, else LF), less trailing space.
std::string_view headerValue(std::string_view line)
{
    std::string_view value = line.substr(std::min(line.find(':'), line.size()));
    if (!value.empty())
        value.remove_prefix(1);
    value = value.substr(0, value.find('\0'));
    while (!value.empty() && isSpace(value.front()))
        value.remove_prefix(1);
    const size_t end = value.find('\r') != std::string_view::npos ? value.find('\r') : value.find('\n');
    value = value.substr(0, end);
    while (!value.empty() && isSpace(value.back()))
        value.remove_suffix(1);
    return value;
}

bool hasToken(std::string_view value, std::string_view token)
{
    for (size_t at = 0; at < value.size();) {
        size_t end = value.find(',', at);
        if (end == std::string_view::npos)
            end = value.size();
        std::string_view item = value.substr(at, end - at);
        while (!item.empty() && isSpace(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && isSpace(item.back()))
            item.remove_suffix(1);
        if (item.size() == token.size() && startsWithNoCase(item, token))
            return true;
        at = end + 1;
    }
    return false;
}

struct UrlDeleter {
    void operator()(CURLU *u) const { curl_url_cleanup(u); }
};
struct TextDeleter {
    void operator()(char *text) const { curl_free(text); }
};
using Text = std::unique_ptr<char, TextDeleter>;

void throwIfOutOfMemory(CURLUcode code)
{
    if (code == CURLUE_OUT_OF_MEMORY)
        throw std::bad_alloc();
}

// Where libcurl would go from `base` for `location`, parsed as it parses a
// redirect it follows; empty when it would not follow (a Location that does
// not parse, or another scheme than http and https).
QByteArray redirectTarget(const QByteArray &base, std::string_view location)
{
    const std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url)
        throw std::bad_alloc();
    CURLUcode code
        = curl_url_set(url.get(), CURLUPART_URL, base.constData(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS);
    throwIfOutOfMemory(code);
    if (code != CURLUE_OK)
        return {};
    const std::string target(location);
    code = curl_url_set(url.get(), CURLUPART_URL, target.c_str(),
                        CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS);
    throwIfOutOfMemory(code);
    if (code != CURLUE_OK)
        return {};
    char *scheme = nullptr;
    code = curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0);
    const Text schemeText(scheme);
    throwIfOutOfMemory(code);
    if (code != CURLUE_OK || (std::string_view(scheme) != "http" && std::string_view(scheme) != "https"))
        return {};
    char *whole = nullptr;
    code = curl_url_get(url.get(), CURLUPART_URL, &whole, 0);
    const Text wholeText(whole);
    throwIfOutOfMemory(code);
    return code == CURLUE_OK ? QByteArray(whole) : QByteArray();
}

} // namespace

HttpTransfer::HttpTransfer(CURL *handle, qsizetype maxBody, std::chrono::milliseconds stall)
    : m_handle(handle)
    , m_maxBody(std::max<qsizetype>(maxBody, 0))
    , m_stall(stall)
{ }

void HttpTransfer::attach(CurlOptions &set)
{
    set.set(CURLOPT_SOCKOPTFUNCTION, madeSocket)
        .set(CURLOPT_SOCKOPTDATA, this)
        .set(CURLOPT_CLOSESOCKETFUNCTION, closeSocket)
        .set(CURLOPT_CLOSESOCKETDATA, this)
        .set(CURLOPT_RESOLVER_START_FUNCTION, resolverStart)
        .set(CURLOPT_RESOLVER_START_DATA, this)
        .set(CURLOPT_PREREQFUNCTION, prerequest)
        .set(CURLOPT_PREREQDATA, this)
        .set(CURLOPT_HEADERFUNCTION, headLine)
        .set(CURLOPT_HEADERDATA, this)
        .set(CURLOPT_WRITEFUNCTION, bodyPart)
        .set(CURLOPT_WRITEDATA, this);
}

void HttpTransfer::beginRequest(const QByteArray &url, bool mayFollow)
{
    m_url = url;
    m_mayFollow = mayFollow;
    m_inHead = false;
    m_followed = false;
    m_next.clear();
    m_stoppedForNext = false;
}

void HttpTransfer::beginTry(bool resolveAllowed)
{
    m_resolveAllowed = resolveAllowed;
    m_refusedLookup = false;
    m_connected = false;
}

// libcurl hands over every head line by line: those of 1xx answers, of
// each redirect, then of the final response. The end of that last head
// opens the exchange; a failure before it is no reply at all. (A proxy's
// CONNECT heads are kept out: CURLOPT_SUPPRESS_CONNECT_HEADERS.)
size_t HttpTransfer::headLine(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<HttpTransfer *>(self);
    const std::string_view line(data, size * count);
    t->m_lastByte = Steady::now();
    try {
        if (!t->m_inHead) {
            // A status line starts a response; anything else here is a
            // trailer of a chunked body.
            if (startsWithNoCase(line, "http/")) {
                t->m_inHead = true;
                t->m_hasLocation = false;
                t->m_location.clear();
                t->m_closes = t->m_hasLength = t->m_chunked = t->m_keepAlive = false;
                t->m_http10 = startsWithNoCase(line, "http/1.0");
            }
        } else if (!line.empty() && (line.front() == '\r' || line.front() == '\n')) {
            // libcurl ends a head at any line that begins with CR or LF.
            t->m_inHead = false;
            t->headEnded();
            if (t->m_stoppedForNext)
                return 0;
        } else if (startsWithNoCase(line, "location:")) {
            // libcurl takes the first one with a value.
            const std::string_view value = headerValue(line);
            if (!t->m_hasLocation && !value.empty()) {
                t->m_hasLocation = true;
                t->m_location = QByteArray(value.data(), qsizetype(value.size()));
            }
        } else if (startsWithNoCase(line, "connection:")) {
            t->m_closes = t->m_closes || hasToken(headerValue(line), "close");
            t->m_keepAlive = t->m_keepAlive || hasToken(headerValue(line), "keep-alive");
        } else if (startsWithNoCase(line, "content-length:")) {
            t->m_hasLength = true;
        } else if (startsWithNoCase(line, "transfer-encoding:")) {
            t->m_chunked = t->m_chunked || hasToken(headerValue(line), "chunked");
        }
    } catch (const std::bad_alloc &) {
        t->m_outOfMemory = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    return line.size();
}

// A 3xx whose Location libcurl would follow is followed; an interim 1xx
// waits for the head after it; anything else is the final response.
void HttpTransfer::headEnded()
{
    long status = 0;
    curl_easy_getinfo(m_handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status < 200)
        return;
    if (status >= 300 && status < 400 && m_hasLocation) {
        const QByteArray target
            = redirectTarget(m_url, std::string_view(m_location.constData(), size_t(m_location.size())));
        if (!target.isEmpty()) {
            m_followed = true;
            m_next = target;
            if (!m_mayFollow) {
                m_tooMany = true;
                m_stoppedForNext = true;
                return;
            }
            // As libcurl does: a connection that closes after this response
            // is left at the end of its head; any other is read to the end of
            // the body, so that the next request may go on it.
            const bool noBody = status == 304 || status == 204;
            m_stoppedForNext = m_closes || (m_http10 && !m_keepAlive) || (!m_hasLength && !m_chunked && !noBody);
            return;
        }
    }
    m_opened = true;
}

// Room for `more` bytes, never beyond the body limit: doubling on its own,
// QByteArray would reserve up to twice the limit.
void HttpTransfer::makeRoom(qsizetype more)
{
    if (m_body.capacity() - m_body.size() >= more)
        return;
    qsizetype want = std::max(m_body.size() * 2, m_body.size() + more);
    if (m_body.isEmpty()) {
        // A body announced in advance gets its buffer at once, so that a
        // large one is not copied over and over as it grows.
        curl_off_t length = -1;
        if (curl_easy_getinfo(m_handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0)
            want = std::max(want, qsizetype(std::min<curl_off_t>(length, m_maxBody)));
    }
    m_body.reserve(std::min(want, m_maxBody));
}

size_t HttpTransfer::bodyPart(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<HttpTransfer *>(self);
    const size_t length = size * count;
    t->m_lastByte = Steady::now();
    if (t->m_followed)
        return length; // a redirect's body, skipped as libcurl skips it
    t->m_opened = true;
    const size_t take = std::min(length, size_t(t->m_maxBody - t->m_body.size()));
    try {
        t->makeRoom(qsizetype(take));
        t->m_body.append(data, qsizetype(take));
    } catch (const std::bad_alloc &) {
        t->m_outOfMemory = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    if (take == length)
        return length;
    // Past the limit: stop reading now; what arrived is the reply.
    t->m_cut = true;
    return 0;
}

// The bytes the kernel has taken in on `fd` so far: it counts what no
// callback sees, such as a head line not yet whole or a skipped body.
bool HttpTransfer::socketReceived(curl_socket_t fd, std::uint64_t &count)
{
#ifdef __linux__
    tcp_info info {};
    socklen_t size = sizeof info;
    if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return false;
    count = info.tcpi_bytes_received;
    return true;
#elif defined(_WIN32)
    // The same count on Windows 10 and later.
    DWORD version = 0;
    TCP_INFO_v0 info {};
    DWORD size = 0;
    if (WSAIoctl(fd, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &size, nullptr, nullptr) != 0)
        return false;
    count = info.BytesIn;
    return true;
#else
    (void)fd;
    (void)count;
    return false;
#endif
}

// Every connection of the exchange counts, whichever of a name's addresses
// it went to: the attempts that failed are closed, and take in nothing.
void HttpTransfer::noteArrivals()
{
    for (auto &[fd, seen] : m_sockets) {
        std::uint64_t now = 0;
        if (socketReceived(fd, now) && now > seen) {
            seen = now;
            m_lastByte = Steady::now();
        }
    }
}

int HttpTransfer::madeSocket(void *self, curl_socket_t fd, curlsocktype purpose)
{
    if (purpose == CURLSOCKTYPE_IPCXN) {
        try {
            static_cast<HttpTransfer *>(self)->m_sockets[fd] = 0;
        } catch (const std::bad_alloc &) {
            static_cast<HttpTransfer *>(self)->m_outOfMemory = true;
            return CURL_SOCKOPT_ERROR;
        }
    }
    return CURL_SOCKOPT_OK;
}

int HttpTransfer::closeSocket(void *self, curl_socket_t fd)
{
    static_cast<HttpTransfer *>(self)->m_sockets.erase(fd);
#ifdef _WIN32
    return closesocket(fd);
#else
    return ::close(fd);
#endif
}

// libcurl's threaded resolver could not be stopped, and its thread would be
// left behind by every exchange given up during a lookup; the exchange
// looks names up itself and hands them over.
int HttpTransfer::resolverStart(void *, void *, void *self)
{
    auto *t = static_cast<HttpTransfer *>(self);
    t->m_refusedLookup = !t->m_resolveAllowed;
    return t->m_refusedLookup ? 1 : 0;
}

int HttpTransfer::prerequest(void *self, char *, char *, int, int)
{
    static_cast<HttpTransfer *>(self)->m_connected = true;
    return CURL_PREREQFUNC_OK;
}
