#pragma once

#include <QSerialPort>
#include <QString>

namespace Serial {

// Why `path` did not open at `baud`, in words, with the remedy where there
// is one: "нет порта /dev/ttyACM0", "порт COM3 занят другой программой", ...
QString openFailureText(const QSerialPort &port, const QString &path, qint32 baud);

// After a read or resource error: whether the line is really gone.
bool lineGone(const QSerialPort &port);

} // namespace Serial
