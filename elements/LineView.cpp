/*
 * Lays out a window of the text, from m_first to m_last, and converts between text positions,
 * layout indexes and x. arrange() lays out from the former first character, then again from
 * another if the cursor falls outside or room is left at the end. firstToShow() measures in the
 * same m_layout, so layOutFrom() must follow it. The remaining methods answer from the latest
 * layout, so arrange() has to run after a change of text, font or width.
 */
#include "LineView.h"

#include "LineText.h"

#include <QFontMetricsF>

#include <limits>

void LineView::arrange(const LineText &text, const QFont &font, qreal width, const QString &preedit)
{
    if (m_charWidth == 0 || font != m_font) {
        m_font = font;
        m_charWidth = std::max<qreal>(1, QFontMetricsF(font).averageCharWidth());
    }
    const QString &all = text.text();
    const qsizetype cursor = text.cursor();
    m_preedit = preedit;
    m_preeditAt = preedit.isEmpty() ? -1 : cursor;

    // The cursor stays inside the box, in its last pixel at most, as in any
    // line edit.
    const qreal limit = width - 1;
    // After an edit the old first character may be gone or inside a cluster; a cursor to the left
    // of it becomes the new start.
    qsizetype first = std::min(text.charStartAtOrBefore(m_first), cursor);
    layOutFrom(all, first, width);
    // The cursor belongs after the unfinished input, whose length layoutIndex() leaves out at this
    // position. A cursor beyond m_last is clamped to the layout's end, which still lies past
    // limit.
    const qreal cursorX = xAtIndex(layoutIndex(cursor) + (m_preeditAt >= 0 ? m_preedit.size() : 0));
    if (cursorX > limit) {
        first = firstToShow(text, cursor, limit);
        layOutFrom(all, first, width);
    } else if (first > 0 && m_last == all.size() && m_layout.lineAt(0).naturalTextWidth() < limit) {
        // The end came into view with room to spare: show as much as fits.
        first = firstToShow(text, all.size(), limit);
        layOutFrom(all, first, width);
    }
}

void LineView::layOutFrom(const QString &text, qsizetype from, qreal width)
{
    m_first = from;
    // A little past the box, so that a character cut by its edge is drawn
    // and a drag past the edge finds positions to scroll to.
    const qreal wanted = width + 4 * m_charWidth;
    // A first guess of twice the average need: width 200 and average 8 make wanted 232, so 29 * 2
    // + 16 = 74 characters. Narrow ones may need more, hence the doubling.
    qsizetype n = qsizetype(wanted / m_charWidth) * 2 + 16;
    for (;;) {
        m_last = std::min(text.size(), from + n);
        if (layOut(text, from, m_last, true) >= wanted || m_last == text.size())
            return;
        n *= 2;
    }
}

qsizetype LineView::firstToShow(const LineText &text, qsizetype end, qreal limit)
{
    qsizetype n = qsizetype(limit / m_charWidth) * 2 + 16;
    qsizetype start = 0;
    qreal total = 0;
    for (;;) {
        start = text.charStartAtOrBefore(std::max<qsizetype>(0, end - n));
        total = layOut(text.text(), start, end, false);
        if (total > limit || start == 0)
            break;
        n *= 2;
    }
    if (total <= limit)
        return start;
    // The first position from which the rest up to end fits.
    const QTextLine line = m_layout.lineAt(0);
    // With total 500 and limit 199 the rest has to start at x 301 or later. xToCursor() may pick a
    // boundary just before that, so the loop steps on until the rest fits.
    int i = line.xToCursor(total - limit, QTextLine::CursorBetweenCharacters);
    while (i < end - start && total - line.cursorToX(i) > limit)
        i = m_layout.nextCursorPosition(i);
    return start + i;
}

qreal LineView::layOut(const QString &text, qsizetype from, qsizetype to, bool withPreedit)
{
    QString shown = text.mid(from, to - from);
    // Breaks and other controls show as spaces rather than as boxes.
    for (QChar &c : shown) {
        // Swapping one unit for one keeps layout indexes in step with the text.
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c == QChar::ObjectReplacementCharacter)
            c = u' ';
    }
    m_preeditShown = withPreedit && m_preeditAt >= from && m_preeditAt <= to;
    if (m_preeditShown)
        shown.insert(m_preeditAt - from, m_preedit);
    m_layout.setText(shown);
    m_layout.setFont(m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(Qt::LeftToRight);
    m_layout.setTextOption(option);
    m_layout.setCacheEnabled(true);
    m_layout.beginLayout();
    m_layout.createLine();
    m_layout.endLayout();
    return m_layout.lineAt(0).naturalTextWidth();
}

qreal LineView::ascent() const
{
    return m_layout.lineCount() ? m_layout.lineAt(0).ascent() : QFontMetricsF(m_font).ascent();
}

int LineView::layoutIndex(qsizetype position) const
{
    qsizetype i = std::clamp<qsizetype>(position, m_first, m_last) - m_first;
    // With m_first 10 and 3 units of input at 12, position 12 gives 2, just before the input, and
    // 13 gives 6.
    if (m_preeditShown && position > m_preeditAt)
        i += m_preedit.size();
    return int(i);
}

int LineView::preeditIndex() const
{
    return m_preeditShown ? layoutIndex(m_preeditAt) : -1;
}

qreal LineView::xAtIndex(int index) const
{
    return m_layout.lineCount() ? m_layout.lineAt(0).cursorToX(index) : 0;
}

qreal LineView::xOf(qsizetype position) const
{
    // Unlike layoutIndex(), this does not clamp: positions outside the layout get the extreme
    // values to the left or right.
    if (position < m_first)
        return -std::numeric_limits<qreal>::max();
    if (position > m_last)
        return std::numeric_limits<qreal>::max();
    return xAtIndex(layoutIndex(position));
}

qsizetype LineView::positionAt(qreal x) const
{
    if (!m_layout.lineCount())
        return m_first;
    qsizetype i = m_layout.lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    if (m_preeditShown) {
        const qsizetype at = m_preeditAt - m_first;
        // Undoes the shift made by layoutIndex(): with 3 units of input at 2, index 6 becomes 3,
        // and an index within the input becomes 2.
        if (i > at)
            i = std::max(at, i - m_preedit.size());
    }
    return m_first + i;
}
