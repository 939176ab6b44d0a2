#pragma once

#include <QString>

#include <vector>

// The text of a single-line editor, its cursor and selection, and the undo
// history: no widget, no layout. Every step works on the few characters
// around the cursor, so a text of many megabytes edits as fast as a short one.
class LineText
{
public:
    const QString &text() const { return m_text; }
    qsizetype cursor() const { return m_cursor; }
    qsizetype anchor() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    qsizetype selectionStart() const { return std::min(m_cursor, m_anchor); }
    qsizetype selectionEnd() const { return std::max(m_cursor, m_anchor); }
    QString selectedText() const;

    // Replaces everything, forgets the history and puts the cursor at the end.
    // Returns whether the text changed.
    bool setText(const QString &text);

    // Moves the cursor; with mark the anchor stays, extending the selection.
    void moveTo(qsizetype position, bool mark);
    // Selects from anchor to cursor, the cursor ending at cursor.
    void select(qsizetype anchor, qsizetype cursor);
    void selectAll();

    // Edits return whether the text changed. Typing replaces the selection;
    // runs of typed characters, and of deletions, undo as one step.
    bool insert(const QString &text, bool typed = false);
    bool removeSelection();
    bool backspace();     // the selection, or the code point before the cursor
    bool deleteForward(); // the selection, or the character after the cursor

    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    bool undo();
    bool redo();
    // The next edit starts an undo step of its own.
    void closeStep() { m_merge = Merge::None; }

    // Cursor steps over the text: a character is a grapheme cluster; words
    // are separated by white space and punctuation.
    qsizetype nextChar(qsizetype position) const;
    qsizetype previousChar(qsizetype position) const;
    qsizetype nextWord(qsizetype position) const;
    qsizetype previousWord(qsizetype position) const;
    qsizetype charStartAtOrBefore(qsizetype position) const;
    // The word (or run of separators) around position, without trailing spaces.
    std::pair<qsizetype, qsizetype> wordAt(qsizetype position) const;

private:
    enum class Merge { None, Typing, Erasing };
    struct Step
    {
        qsizetype position;
        QString removed;
        QString inserted;
        qsizetype cursorBefore;
        qsizetype anchorBefore;
    };

    bool replace(qsizetype from, qsizetype to, const QString &with, Merge merge);
    bool atSeparator(qsizetype position) const;
    bool atSpace(qsizetype position) const;

    QString m_text;
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
    Merge m_merge = Merge::None;
};
