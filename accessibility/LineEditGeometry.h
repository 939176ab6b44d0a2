#pragma once

#include <QPoint>
#include <QRect>

class QLineEdit;

// Where a line edit draws its characters, in screen coordinates, from what the
// box tells of itself: its text, font and caret rectangle.
namespace LineEditGeometry {

// The rectangle of the character (grapheme) starting at `offset`; empty past the text.
QRect characterRect(const QLineEdit *edit, int offset);
// The offset of the character under `point`, or -1 when the point is off the box.
int offsetAtPoint(const QLineEdit *edit, const QPoint &point);

} // namespace LineEditGeometry
