#pragma once

#include <QAccessible>
#include <QString>

// The units a screen reader asks a one-line text for: characters (grapheme
// clusters), words and sentences as Unicode segments them, and the line,
// paragraph and whole text, which in one line are all the text.
namespace TextUnits {

struct Range {
    int start = -1;
    int end = -1;
    bool operator==(const Range &) const = default;
};

// Offsets as assistive clients give them: -1 stands for the text's length,
// -2 for the caret; anything else outside [0, length] is refused (-1, -1).
int resolveOffset(int offset, int length, int caret);

// The unit at `offset`: start <= offset < end. At the end of the text there is
// no character, word or sentence (an empty range at the end), but there is the line.
Range at(const QString &text, QAccessible::TextBoundaryType kind, int offset);
// The unit that ends where the one at `offset` starts; empty where there is none.
Range before(const QString &text, QAccessible::TextBoundaryType kind, int offset);
// The unit that starts where the one at `offset` ends; empty where there is none.
Range after(const QString &text, QAccessible::TextBoundaryType kind, int offset);

} // namespace TextUnits
