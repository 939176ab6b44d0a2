/*
 * Cuts a one-line text into the units a client asks for. at(), before() and after() first deal
 * with bad offsets, whole-text kinds and the ends of the text, so segmentAround() gets only
 * positions that hold a character. before() and after() find the unit at the offset and then take
 * the neighbour across its edge.
 */
#include "accessibility/TextUnits.h"

#include <QTextBoundaryFinder>

namespace TextUnits {

namespace {

bool wholeText(QAccessible::TextBoundaryType kind)
{
    return kind == QAccessible::LineBoundary || kind == QAccessible::ParagraphBoundary
        || kind == QAccessible::NoBoundary;
}

QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType kind)
{
    switch (kind) {
    case QAccessible::WordBoundary: return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary: return QTextBoundaryFinder::Sentence;
    default: return QTextBoundaryFinder::Grapheme;
    }
}

// The segment holding position `pos`, 0 <= pos < length. Every step here moves
// by one boundary from a known one, so no text, however it starts, can make it loop.
Range segmentAround(const QString &text, QAccessible::TextBoundaryType kind, int pos)
{
    QTextBoundaryFinder finder(finderType(kind), text);
    finder.setPosition(pos);
    int start = pos;
    // In "ab cd" by words the boundaries are 0, 2, 3 and 5: position 4 goes back to 3 and gives
    // {3, 5}, while position 2 is a boundary already and gives the space, {2, 3}.
    if (!finder.isAtBoundary()) {
        start = int(finder.toPreviousBoundary());
        if (start < 0)
            start = 0;
    }
    finder.setPosition(start);
    int end = int(finder.toNextBoundary());
    // No boundary ahead is reported as -1; the segment then runs to the end of the text and is
    // never empty.
    if (end <= start)
        end = int(text.size());
    return {start, end};
}

} // namespace

int resolveOffset(int offset, int length, int caret)
{
    if (offset == -1)
        return length;
    // Clamped because the caret counts in the real text, which can be longer than the one shown:
    // caret 7 with length 0 gives 0.
    if (offset == -2)
        return qBound(0, caret, length);
    if (offset < 0 || offset > length)
        return -1;
    return offset;
}

Range at(const QString &text, QAccessible::TextBoundaryType kind, int offset)
{
    const int length = int(text.size());
    if (offset < 0 || offset > length)
        return {};
    if (wholeText(kind))
        return {0, length};
    if (offset == length)
        return {length, length};
    return segmentAround(text, kind, offset);
}

Range before(const QString &text, QAccessible::TextBoundaryType kind, int offset)
{
    const int length = int(text.size());
    if (offset < 0 || offset > length)
        return {};
    if (wholeText(kind))
        return {0, 0};
    const int start = at(text, kind, offset).start;
    if (start == 0)
        return {0, 0};
    // From the end of "ab cd" the start is 5, so the segment around 4 is the last word, {3, 5}.
    return segmentAround(text, kind, start - 1);
}

Range after(const QString &text, QAccessible::TextBoundaryType kind, int offset)
{
    const int length = int(text.size());
    if (offset < 0 || offset > length)
        return {};
    if (wholeText(kind))
        return {length, length};
    const int end = at(text, kind, offset).end;
    if (end >= length)
        return {length, length};
    return segmentAround(text, kind, end);
}

} // namespace TextUnits
