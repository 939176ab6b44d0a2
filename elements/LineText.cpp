/*
 * Edits a string that has a cursor, an anchor and two stacks of steps. Insertions and deletions
 * end in replace(), which records a step, or extends the last one, before changing the text;
 * undo() and redo() apply a step one way or the other and move it to the opposite stack. m_merge
 * holds the kind of the latest edit, and resetting it to None ends the current run. Positions
 * count UTF-16 units, and the cursor and anchor stay within the text.
 */
#include "LineText.h"

#include <QTextBoundaryFinder>

namespace {

// Enough to hold any cluster met in practice; a longer one is cut, which
// costs nothing worse than a cursor stop inside it.
constexpr qsizetype kClusterWindow = 64;

} // namespace

QString LineText::selectedText() const
{
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

bool LineText::setText(const QString &text)
{
    // Compared before assigning. The history goes even when the text is equal.
    const bool changed = text != m_text;
    m_text = text;
    m_cursor = m_anchor = m_text.size();
    m_undo.clear();
    m_redo.clear();
    m_merge = Merge::None;
    return changed;
}

// Positions outside the text are pulled to its ends. Even a move to the same place ends the run,
// so what is typed next undoes by itself.
void LineText::moveTo(qsizetype position, bool mark)
{
    m_cursor = std::clamp<qsizetype>(position, 0, m_text.size());
    if (!mark)
        m_anchor = m_cursor;
    m_merge = Merge::None;
}

void LineText::select(qsizetype anchor, qsizetype cursor)
{
    // Anchor first: this puts both ends there, and the next call takes only the cursor away.
    // select(5, 2) selects 2 to 5 with the cursor at 2.
    moveTo(anchor, false);
    moveTo(cursor, true);
}

void LineText::selectAll()
{
    m_anchor = 0;
    m_cursor = m_text.size();
    m_merge = Merge::None;
}

bool LineText::insert(const QString &text, bool typed)
{
    return replace(selectionStart(), selectionEnd(), text, typed ? Merge::Typing : Merge::None);
}

bool LineText::removeSelection()
{
    return replace(selectionStart(), selectionEnd(), {}, Merge::None);
}

bool LineText::backspace()
{
    if (hasSelection())
        return removeSelection();
    if (m_cursor == 0)
        return false;
    // One code point, so that an accent typed last goes alone.
    qsizetype from = m_cursor - 1;
    // A surrogate pair goes whole; half of one is not a character.
    if (from > 0 && m_text.at(from).isLowSurrogate() && m_text.at(from - 1).isHighSurrogate())
        --from;
    return replace(from, m_cursor, {}, Merge::Erasing);
}

bool LineText::deleteForward()
{
    if (hasSelection())
        return removeSelection();
    // At the end of the text nextChar() returns the cursor itself, and replace() reports no change
    // for the empty range.
    return replace(m_cursor, nextChar(m_cursor), {}, Merge::Erasing);
}

bool LineText::replace(qsizetype from, qsizetype to, const QString &with, Merge merge)
{
    if (from == to && with.isEmpty())
        return false;
    const QString removed = m_text.mid(from, to - from);
    Step *last = m_undo.empty() || merge != m_merge ? nullptr : &m_undo.back();
    // Typed text joins if it starts where the step's insertion ends: "ab" put in at 0 is joined by
    // "c" at 2.
    if (last && merge == Merge::Typing && removed.isEmpty() && last->position + last->inserted.size() == from) {
        last->inserted += with;
    } else if (last && merge == Merge::Erasing && last->inserted.isEmpty() && last->position == to) {
        // Backspacing from the end of "abc", the step at 2 with "c" meets the range 1 to 2 and
        // becomes one at 1 with "bc". In the next branch, forward deletion, the position holds
        // still and the text is appended.
        last->removed.prepend(removed);
        last->position = from;
    } else if (last && merge == Merge::Erasing && last->inserted.isEmpty() && last->position == from) {
        last->removed.append(removed);
    } else {
        // Holds the cursor and anchor from before the edit. Joined edits leave them alone, so undo
        // returns to where the run began.
        m_undo.push_back({from, removed, with, m_cursor, m_anchor});
    }
    // Undone steps hold positions that fit only the text before this edit.
    m_redo.clear();
    m_text.replace(from, to - from, with);
    m_cursor = m_anchor = from + with.size();
    m_merge = merge;
    return true;
}

bool LineText::undo()
{
    if (m_undo.empty())
        return false;
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    m_text.replace(step.position, step.inserted.size(), step.removed);
    m_cursor = step.cursorBefore;
    m_anchor = step.anchorBefore;
    m_redo.push_back(std::move(step));
    m_merge = Merge::None;
    return true;
}

bool LineText::redo()
{
    if (m_redo.empty())
        return false;
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_text.replace(step.position, step.removed.size(), step.inserted);
    m_cursor = m_anchor = step.position + step.inserted.size();
    m_undo.push_back(std::move(step));
    m_merge = Merge::None;
    return true;
}

qsizetype LineText::nextChar(qsizetype position) const
{
    if (position >= m_text.size())
        return m_text.size();
    // The window opens at position, which is therefore taken as the start of a cluster. With no
    // boundary found the whole window is stepped over, so the cursor still advances.
    const qsizetype n = std::min(kClusterWindow, m_text.size() - position);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(m_text).mid(position, n));
    const qsizetype next = finder.toNextBoundary();
    return position + (next > 0 ? next : n);
}

qsizetype LineText::previousChar(qsizetype position) const
{
    if (position <= 0)
        return 0;
    position = std::min(position, m_text.size());
    const qsizetype from = std::max<qsizetype>(0, position - kClusterWindow);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(m_text).mid(from, position - from));
    finder.toEnd();
    return from + std::max<qsizetype>(0, finder.toPreviousBoundary());
}

qsizetype LineText::charStartAtOrBefore(qsizetype position) const
{
    if (position <= 0)
        return 0;
    if (position >= m_text.size())
        return m_text.size();
    // Looks both ways, as a boundary depends on what stands on either side: in "e" plus a
    // combining accent, position 1 gives 0.
    const qsizetype from = std::max<qsizetype>(0, position - kClusterWindow);
    const qsizetype to = std::min(m_text.size(), position + kClusterWindow);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(m_text).mid(from, to - from));
    finder.setPosition(position - from);
    if (finder.isAtBoundary())
        return position;
    return from + std::max<qsizetype>(0, finder.toPreviousBoundary());
}

bool LineText::atSpace(qsizetype position) const
{
    return m_text.at(position).isSpace();
}

bool LineText::atSeparator(qsizetype position) const
{
    static constexpr char16_t kSeparators[] = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    const char16_t c = m_text.at(position).unicode();
    // Less one for the terminating null, which would make U+0000 a separator. The underscore is
    // not listed, so foo_bar is one word.
    return std::char_traits<char16_t>::find(kSeparators, std::size(kSeparators) - 1, c) != nullptr;
}

qsizetype LineText::nextWord(qsizetype position) const
{
    const qsizetype end = m_text.size();
    // Skips one run of separators or of word characters, then the spaces after it: in "foo, bar" 0
    // goes to 3, and 3 to 5.
    if (position < end && atSeparator(position)) {
        while (position < end && atSeparator(position))
            ++position;
    } else {
        while (position < end && !atSpace(position) && !atSeparator(position))
            ++position;
    }
    while (position < end && atSpace(position))
        ++position;
    return charStartAtOrBefore(position);
}

qsizetype LineText::previousWord(qsizetype position) const
{
    position = std::min(position, m_text.size());
    // Spaces go first in this direction: in "foo, bar" 8 goes to 5, then 3, then 0.
    while (position > 0 && atSpace(position - 1))
        --position;
    if (position > 0 && atSeparator(position - 1)) {
        while (position > 0 && atSeparator(position - 1))
            --position;
    } else {
        while (position > 0 && !atSpace(position - 1) && !atSeparator(position - 1))
            --position;
    }
    return charStartAtOrBefore(position);
}

std::pair<qsizetype, qsizetype> LineText::wordAt(qsizetype position) const
{
    // Starts one past position so that a word's first character finds its own word, not the one
    // before: in "ab cd", 3 gives 3 to 5.
    const qsizetype start = previousWord(std::min(position + 1, m_text.size()));
    qsizetype end = nextWord(start);
    while (end > position && end > start && atSpace(end - 1))
        --end;
    return {start, end};
}
