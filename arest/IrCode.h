#pragma once

#include <QString>

// An infrared code as the remote's keys write it, eight hex digits ("20DF10EF"),
// as the number a board is sent in decimal.
namespace IrCode {

// Letters folded to lower case, read from the left, value * 16 + digit in
// 32 bits, stopping at the first character that is no hex digit; "" is 0.
quint32 value(const QString &hex);

} // namespace IrCode
