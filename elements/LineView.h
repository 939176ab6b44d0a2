#pragma once

#include <QFont>
#include <QTextLayout>

class LineText;

// What a single-line editor shows: a layout of only the characters that
// reach into the box, from the first one shown, so a text of any length
// lays out, paints and hit-tests as fast as a short one. The line scrolls by
// whole characters, and only as far as it must to keep the cursor in view.
class LineView
{
public:
    // Lays the line out for a box width wide; an input method's unfinished
    // text shows at the cursor.
    void arrange(const LineText &text, const QFont &font, qreal width, const QString &preedit = {});

    qsizetype first() const { return m_first; }
    const QTextLayout &layout() const { return m_layout; }
    qreal ascent() const;

    // Between a position in the text and an x from the line's left edge.
    qreal xOf(qsizetype position) const;
    qsizetype positionAt(qreal x) const;
    // Index in the layout of a position in the text, and of the unfinished
    // input (-1 when none is shown).
    int layoutIndex(qsizetype position) const;
    int preeditIndex() const;
    qreal xAtIndex(int index) const;

private:
    void layOutFrom(const QString &text, qsizetype from, qreal width);
    qsizetype firstToShow(const LineText &text, qsizetype end, qreal limit);
    qreal layOut(const QString &text, qsizetype from, qsizetype to, bool withPreedit);

    QTextLayout m_layout;
    QFont m_font;
    qsizetype m_first = 0;
    qsizetype m_last = 0; // one past the last character laid out
    QString m_preedit;
    qsizetype m_preeditAt = -1;
    bool m_preeditShown = false;
    qreal m_charWidth = 0; // the font's average, once known
};
