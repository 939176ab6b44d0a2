#pragma once

#include <QFont>

namespace Look {

// The face every control is drawn in, at 8 pt: "MS Sans Serif" where it is
// there, else the first stand-in as narrow as it, else the platform's sans.
QFont font();

// The room a row label has before the button to its right. "GPIO16" takes
// 36 pixels of it in "MS Sans Serif" 8 pt.
inline constexpr int kLabelRoom = 40;

} // namespace Look
