#pragma once

#include "link/CurlOptions.h"

#include <QByteArray>

#include <curl/curl.h>

#include <chrono>
#include <cstdint>

// What libcurl's callbacks make of one transfer: whether the final
// response's head has come whole, its body up to a limit, and the time of
// the last byte that arrived. None of the callbacks lets an exception out
// into libcurl's C frames.
class HttpTransfer
{
public:
    HttpTransfer(CURL *handle, qsizetype maxBody, std::chrono::milliseconds stall);
    HttpTransfer(const HttpTransfer &) = delete;
    HttpTransfer &operator=(const HttpTransfer &) = delete;

    // Points the handle's callbacks at this transfer (it must outlive the
    // transfer's perform).
    void attach(CurlOptions &set);

    // The final head came whole: a failure from here on only cuts the body short.
    bool opened() const { return m_opened; }
    bool outOfMemory() const { return m_outOfMemory; }
    QByteArray takeBody() { return std::move(m_body); }

private:
    using Steady = std::chrono::steady_clock;

    static size_t headLine(char *data, size_t size, size_t count, void *self);
    static size_t bodyPart(char *data, size_t size, size_t count, void *self);
    static int progress(void *self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t);
    static int madeSocket(void *self, curl_socket_t fd, curlsocktype purpose);
    void makeRoom(qsizetype more);
    bool socketReceived();

    CURL *m_handle;
    qsizetype m_maxBody;
    Steady::duration m_stall;
    Steady::time_point m_lastByte = Steady::now();
    curl_off_t m_lastCount = 0;
    curl_socket_t m_socket = CURL_SOCKET_BAD; // the connection's, once made
    curl_socket_t m_lastSocket = CURL_SOCKET_BAD;
    std::uint64_t m_lastSocketBytes = 0;
    bool m_location = false; // the head so far names a place to go on to
    bool m_opened = false;
    bool m_outOfMemory = false;
    QByteArray m_body;
};
