#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Serial {

// A serial port the system has now, as a list of ports to choose from
// shows it.
struct PortEntry {
    QString name;                   // what the host box takes: "/dev/ttyACM0", "COM3"
    QString description;            // the driver's words, often the board's own: "Arduino Uno"
    std::optional<quint16> vendor;  // USB vendor id, for a USB port
    std::optional<quint16> product; // USB product id
};

// The ports there are now, by name.
QList<PortEntry> availablePorts();

} // namespace Serial
