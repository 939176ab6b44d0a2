#pragma once

#include "link/CurlOptions.h"

#include <QByteArray>

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <map>

// What libcurl's callbacks make of one exchange, over every request it
// takes (a followed redirect is a request of its own): whether the final
// response's head has come, its body up to a limit, where a redirect leads,
// and when the last byte arrived on any of the exchange's connections.
// None of the callbacks lets an exception out into libcurl's C frames.
class HttpTransfer
{
public:
    using Steady = std::chrono::steady_clock;

    HttpTransfer(CURL *handle, qsizetype maxBody, std::chrono::milliseconds stall);
    HttpTransfer(const HttpTransfer &) = delete;
    HttpTransfer &operator=(const HttpTransfer &) = delete;

    // Points the handle's callbacks at this transfer (it must outlive the
    // handle's transfers).
    void attach(CurlOptions &set);

    // Before each request: its URL (the base of a relative Location), and
    // whether a redirect may still be followed.
    void beginRequest(const QByteArray &url, bool mayFollow);
    // Before each try of a request: whether libcurl may look a name up
    // itself (only where it does so without a thread of its own).
    void beginTry(bool resolveAllowed);

    // The final head came (whole, or closed without its blank line): a
    // failure from here on only cuts the body short.
    bool opened() const { return m_opened; }
    void markOpened() { m_opened = true; }
    bool outOfMemory() const { return m_outOfMemory; }
    // The body reached its limit and the rest was left unread.
    bool cutAtLimit() const { return m_cut; }
    qsizetype bodySize() const { return m_body.size(); }
    QByteArray takeBody() { return std::move(m_body); }

    // Where the response just read leads, when libcurl's rules follow it
    // (3xx, a Location that parses, http or https); empty otherwise.
    const QByteArray &next() const { return m_next; }
    // A redirect came when none may be followed any more.
    bool tooManyRedirects() const { return m_tooMany; }
    // The request was stopped after a followed head, its connection closing anyway.
    bool stoppedForNext() const { return m_stoppedForNext; }
    // This try: libcurl wanted a name looked up and was refused.
    bool refusedLookup() const { return m_refusedLookup; }
    // This try: a connection was made or reused.
    bool connected() const { return m_connected; }

    // Looks at what the kernel counted on each connection since last asked
    // and moves the time of the last byte.
    void noteArrivals();
    // When the stall limit falls due, as things stand.
    Steady::time_point stallDue() const { return m_lastByte + m_stall; }

private:
    static size_t headLine(char *data, size_t size, size_t count, void *self);
    static size_t bodyPart(char *data, size_t size, size_t count, void *self);
    static int madeSocket(void *self, curl_socket_t fd, curlsocktype purpose);
    static int closeSocket(void *self, curl_socket_t fd);
    static int resolverStart(void *, void *, void *self);
    static int prerequest(void *self, char *, char *, int, int);
    void headEnded();
    void makeRoom(qsizetype more);
    bool socketReceived(curl_socket_t fd, std::uint64_t &count);

    CURL *m_handle;
    qsizetype m_maxBody;
    Steady::duration m_stall;
    Steady::time_point m_lastByte = Steady::now();
    std::map<curl_socket_t, std::uint64_t> m_sockets; // each open connection's bytes received so far

    QByteArray m_url;
    bool m_mayFollow = true;
    bool m_resolveAllowed = false;

    // The response being read.
    bool m_inHead = false;
    bool m_followed = false; // its body is skipped: libcurl's rules follow it
    QByteArray m_location;   // its first Location, as libcurl takes the value
    bool m_hasLocation = false;
    bool m_closes = false; // "Connection: close", or HTTP/1.0 without keep-alive
    bool m_hasLength = false;
    bool m_chunked = false;
    bool m_keepAlive = false;
    bool m_http10 = false;

    QByteArray m_next;
    bool m_tooMany = false;
    bool m_stoppedForNext = false;
    bool m_refusedLookup = false;
    bool m_connected = false;
    bool m_opened = false;
    bool m_outOfMemory = false;
    bool m_cut = false;
    QByteArray m_body;
};
