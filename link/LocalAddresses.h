#pragma once

#include <QList>

// The IPv4 addresses of this machine's interfaces that are up, loopback
// included, in host byte order.
QList<quint32> localIpv4Addresses();
