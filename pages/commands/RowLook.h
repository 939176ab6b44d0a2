#pragma once

#include <QColor>

// What the GPIO rows and the IR code row share.
namespace RowLook {

inline constexpr int kLeft = 5;
inline constexpr int kWidth = 431;
inline constexpr int kHeight = 31;

inline const QColor kLedOff{128, 0, 0};
inline const QColor kLedOn{255, 0, 0};

} // namespace RowLook
