#include "link/SerialPorts.h"

#include <QSerialPortInfo>

#include <algorithm>
#include <utility>

namespace Serial {

namespace {

// COM2 before COM10, ttyACM2 before ttyACM10: by the name's stem, then its number.
std::pair<QString, int> sortKey(const QString &name)
{
    qsizetype stem = name.size();
    while (stem > 0 && name[stem - 1].isDigit())
        --stem;
    return {name.left(stem), QStringView(name).mid(stem).toInt()};
}

} // namespace

QList<PortEntry> availablePorts()
{
    QList<PortEntry> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        PortEntry entry;
        // Linux names a port by its device ("ttyACM0"); the host box takes the path.
#ifdef Q_OS_WIN
        entry.name = info.portName();
#else
        entry.name = info.systemLocation();
#endif
        entry.description = info.description();
        if (info.hasVendorIdentifier())
            entry.vendor = info.vendorIdentifier();
        if (info.hasProductIdentifier())
            entry.product = info.productIdentifier();
        ports << entry;
    }
    std::sort(ports.begin(), ports.end(),
              [](const PortEntry &a, const PortEntry &b) { return sortKey(a.name) < sortKey(b.name); });
    return ports;
}

} // namespace Serial
