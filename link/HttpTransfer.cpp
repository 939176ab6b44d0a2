#include "link/HttpTransfer.h"

#ifdef __linux__
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif
#ifdef _WIN32
#include <winsock2.h>
#include <mstcpip.h>
#endif

#include <algorithm>
#include <cstddef>
#include <new>
#include <string_view>

namespace {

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

} // namespace

HttpTransfer::HttpTransfer(CURL *handle, qsizetype maxBody, std::chrono::milliseconds stall)
    : m_handle(handle)
    , m_maxBody(std::max<qsizetype>(maxBody, 0))
    , m_stall(stall)
{
}

void HttpTransfer::attach(CurlOptions &set)
{
    set.set(CURLOPT_NOPROGRESS, 0L)
        .set(CURLOPT_XFERINFOFUNCTION, progress)
        .set(CURLOPT_XFERINFODATA, this)
        .set(CURLOPT_SOCKOPTFUNCTION, madeSocket)
        .set(CURLOPT_SOCKOPTDATA, this)
        .set(CURLOPT_HEADERFUNCTION, headLine)
        .set(CURLOPT_HEADERDATA, this)
        .set(CURLOPT_WRITEFUNCTION, bodyPart)
        .set(CURLOPT_WRITEDATA, this);
}

// libcurl hands over every head line by line: those of 1xx answers, of
// redirects it follows, then of the final response. Only the end of that
// last head opens the exchange; a failure before it is no reply at all.
// (A proxy's CONNECT heads are kept out: CURLOPT_SUPPRESS_CONNECT_HEADERS.)
size_t HttpTransfer::headLine(char *data, size_t size, size_t count, void *self)
{
    auto *t = static_cast<HttpTransfer *>(self);
    const std::string_view line(data, size * count);
    t->m_lastByte = Steady::now();
    if (line == "\r\n" || line == "\n") {
        long status = 0;
        curl_easy_getinfo(t->m_handle, CURLINFO_RESPONSE_CODE, &status);
        const bool interim = status >= 100 && status < 200;
        // libcurl follows every 3xx that names a non-empty Location (or fails
        // trying); its body is skipped.
        const bool followed = status >= 300 && status < 400 && t->m_location;
        if (!interim && !followed)
            t->m_opened = true;
        t->m_location = false;
    } else if (startsWithNoCase(line, "location:") && !isBlank(line.substr(9))) {
        t->m_location = true;
    }
    return line.size();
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
    // Only the final response's body comes here.
    t->m_opened = true;
    const size_t take = std::min(length, size_t(t->m_maxBody - t->m_body.size()));
    try {
        t->makeRoom(qsizetype(take));
        t->m_body.append(data, qsizetype(take));
    } catch (const std::bad_alloc &) {
        t->m_outOfMemory = true;
        return 0; // ends the transfer with CURLE_WRITE_ERROR
    }
    // Past the limit: stop reading now; what arrived is the reply.
    return take == length ? length : 0;
}

// Whether the connection has taken in bytes since last asked. The kernel
// counts what no callback sees: a head line not yet whole, a skipped
// redirect body, TLS records.
bool HttpTransfer::socketReceived()
{
#ifdef __linux__
    tcp_info info{};
    socklen_t size = sizeof info;
    if (m_socket == CURL_SOCKET_BAD || ::getsockopt(m_socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0
        || size < offsetof(tcp_info, tcpi_bytes_received) + sizeof info.tcpi_bytes_received)
        return false;
    const bool more = m_socket != m_lastSocket ? info.tcpi_bytes_received > 0
                                               : info.tcpi_bytes_received > m_lastSocketBytes;
    m_lastSocket = m_socket;
    m_lastSocketBytes = info.tcpi_bytes_received;
    return more;
#elif defined(_WIN32)
    // The same count on Windows 10 and later.
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD size = 0;
    if (m_socket == CURL_SOCKET_BAD
        || WSAIoctl(m_socket, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &size, nullptr, nullptr) != 0)
        return false;
    const bool more = m_socket != m_lastSocket ? info.BytesIn > 0 : info.BytesIn > m_lastSocketBytes;
    m_lastSocket = m_socket;
    m_lastSocketBytes = info.BytesIn;
    return more;
#else
    return false;
#endif
}

// Each connection's socket as libcurl makes it (CURLINFO_ACTIVESOCKET knows
// of it only once the transfer is over). A socket closed meanwhile has its
// number taken by the next one made, or answers no TCP_INFO.
int HttpTransfer::madeSocket(void *self, curl_socket_t fd, curlsocktype purpose)
{
    if (purpose == CURLSOCKTYPE_IPCXN)
        static_cast<HttpTransfer *>(self)->m_socket = fd;
    return CURL_SOCKOPT_OK;
}

// Gives up once no byte has arrived for the stall time. libcurl calls this
// at least about once a second, also while nothing comes.
int HttpTransfer::progress(void *self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t)
{
    auto *t = static_cast<HttpTransfer *>(self);
    const Steady::time_point now = Steady::now();
    const bool counted = received != t->m_lastCount;
    t->m_lastCount = received;
    if (t->socketReceived() || counted)
        t->m_lastByte = now;
    return now - t->m_lastByte >= t->m_stall ? 1 : 0;
}
