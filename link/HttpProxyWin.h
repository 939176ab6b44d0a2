#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// The proxy that the user's Internet settings on Windows name for a URL,
// as the system's own HTTP client would take it.
namespace Http {

// libcurl's proxy for `url` ("host:port", "socks4://host:port"), or empty
// for a direct connection. The settings are read each time; a proxy
// script's answer is kept for 30 s per script and scheme, host and port.
// Thread-safe.
QByteArray systemProxyFor(const QByteArray &url);

// For tests: how many times a proxy script was asked so far, and how long
// its answers are kept from now on (the kept ones are forgotten).
int proxyScriptQuestions();
void keepProxyAnswersFor(std::chrono::milliseconds life);

// From a proxy list of the settings ("host:port", or "http=host:port;
// https=host:port;socks=host:port", separated by ";" or spaces): the entry
// for `scheme`, else the one for every scheme, else the SOCKS one; empty
// when none fits.
QByteArray proxyFromList(const QString &list, const QString &scheme);

// Whether the bypass list ("<local>;*.lan;10.*", ";" or spaces between)
// sends `host` past the proxy. Loopback always goes direct, as on Windows.
bool bypassesProxy(const QString &bypassList, const QString &host, int port);

} // namespace Http
