#pragma once

#include <QFont>

namespace Look {

// The face every control is drawn in, at 8 pt: "MS Sans Serif" where it is
// there, else the first stand-in as narrow as it, else the platform's sans.
QFont font();

// The room a row label has: "GPIO16" takes it all in "MS Sans Serif" 8 pt.
inline constexpr int kLabelRoom = 36;

} // namespace Look
