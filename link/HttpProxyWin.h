#pragma once

#include <QByteArray>
#include <QString>

// The proxy that the user's Internet settings on Windows name for a URL,
// as the system's own HTTP client would take it.
namespace Http {

// libcurl's proxy for `url` ("host:port", "socks4://host:port"), or empty
// for a direct connection.
QByteArray systemProxyFor(const QByteArray &url);

// From a proxy list of the settings ("host:port", or "http=host:port;
// https=host:port;socks=host:port", separated by ";" or spaces): the entry
// for `scheme`, else the one for every scheme, else the SOCKS one; empty
// when none fits.
QByteArray proxyFromList(const QString &list, const QString &scheme);

// Whether the bypass list ("<local>;*.lan;10.*", ";" or spaces between)
// sends `host` past the proxy. Loopback always goes direct, as on Windows.
bool bypassesProxy(const QString &bypassList, const QString &host, int port);

} // namespace Http
