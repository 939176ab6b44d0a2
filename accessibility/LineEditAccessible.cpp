/*
 * Answers an assistive client's questions about a line edit and carries out its edits. Reading
 * goes through shownText(), so that a password mode gives out what the box displays and not what
 * it holds. Offsets from the client mostly pass through TextUnits::resolveOffset() first, which
 * settles the special values and marks bad ones with -1. The editing calls all end in putText(),
 * the one place that checks for read-only and touches the contents.
 */
#include "accessibility/LineEditAccessible.h"

#include "accessibility/LineEditGeometry.h"
#include "accessibility/TextUnits.h"

#include <QLineEdit>

LineEditAccessible::LineEditAccessible(QLineEdit *edit)
    : QAccessibleWidget(edit, QAccessible::EditableText)
{ }

QLineEdit *LineEditAccessible::edit() const
{
    return static_cast<QLineEdit *>(widget());
}

QString LineEditAccessible::shownText() const
{
    // NoEcho gives an empty text, so the character count is 0 there even when the box holds
    // something. The other password modes give the displayed text.
    switch (edit()->echoMode()) {
    case QLineEdit::Normal: return edit()->text();
    case QLineEdit::NoEcho: return QString();
    default: return edit()->displayText();
    }
}

bool LineEditAccessible::editable() const
{
    return !edit()->isReadOnly();
}

// With several base classes each interface sits at its own address in the object. The cast to the
// exact type asked for must come before the pointer turns into void *, or the caller would use the
// wrong part.
void *LineEditAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State LineEditAccessible::state() const
{
    // As Qt's own: editable even when read-only, which says it apart.
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = edit()->isReadOnly();
    state.selectableText = true;
    if (edit()->echoMode() != QLineEdit::Normal)
        state.passwordEdit = true;
    return state;
}

QString LineEditAccessible::text(QAccessible::Text kind) const
{
    QString result;
    if (kind == QAccessible::Value)
        result = shownText();
    if (result.isEmpty())
        result = QAccessibleWidget::text(kind);
    // The placeholder serves only where no description was set on the widget.
    if (result.isEmpty() && kind == QAccessible::Description)
        result = edit()->placeholderText();
    return result;
}

void LineEditAccessible::setText(QAccessible::Text kind, const QString &text)
{
    if (kind != QAccessible::Value) {
        QAccessibleWidget::setText(kind, text);
        return;
    }
    // The length is that of the real text, not characterCount(), which is 0 under NoEcho and would
    // leave the old contents in place.
    putText(0, int(edit()->text().size()), text);
}

void LineEditAccessible::selection(int index, int *start, int *end) const
{
    *start = *end = -1;
    // Both ends are already -1 here, which is the answer for no selection.
    if (index != 0 || !edit()->hasSelectedText())
        return;
    *start = edit()->selectionStart();
    *end = edit()->selectionEnd();
}

int LineEditAccessible::selectionCount() const
{
    return edit()->hasSelectedText() ? 1 : 0;
}

void LineEditAccessible::addSelection(int start, int end)
{
    // A line edit has one selection: a new one takes its place.
    setSelection(0, start, end);
}

void LineEditAccessible::removeSelection(int index)
{
    if (index == 0)
        edit()->deselect();
}

// Both ends are resolved against the caret before the selection moves it. An end before the start
// gives a negative length, which QLineEdit takes as a selection made backwards: 5 and 2 select [2,
// 5) and leave the caret at 2.
void LineEditAccessible::setSelection(int index, int start, int end)
{
    const int length = characterCount();
    start = TextUnits::resolveOffset(start, length, cursorPosition());
    end = TextUnits::resolveOffset(end, length, cursorPosition());
    if (index != 0 || start < 0 || end < 0)
        return;
    edit()->setSelection(start, end - start);
}

int LineEditAccessible::cursorPosition() const
{
    return edit()->cursorPosition();
}

void LineEditAccessible::setCursorPosition(int position)
{
    position = TextUnits::resolveOffset(position, characterCount(), cursorPosition());
    if (position >= 0)
        edit()->setCursorPosition(position);
}

// Unlike the other calls, this one clamps bad offsets instead of refusing them. On five
// characters, 2 and 99 give [2, 5), and an end before the start gives an empty text.
QString LineEditAccessible::text(int start, int end) const
{
    const QString shown = shownText();
    const int length = int(shown.size());
    if (end == -1)
        end = length;
    start = qBound(0, start, length);
    end = qBound(start, end, length);
    return shown.mid(start, end - start);
}

namespace {

// A refused offset arrives as the default Range, so the caller gets -1, -1 and an empty text.
QString unitText(const QString &text, TextUnits::Range range, int *start, int *end)
{
    *start = range.start;
    *end = range.end;
    if (range.start < 0)
        return QString();
    return text.mid(range.start, range.end - range.start);
}

} // namespace

// Text and length come from the same shownText() call, so the range found always fits the text it
// is cut from. The two methods below work alike.
QString LineEditAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const
{
    const QString shown = shownText();
    offset = TextUnits::resolveOffset(offset, int(shown.size()), cursorPosition());
    return unitText(shown, TextUnits::before(shown, kind, offset), start, end);
}

QString LineEditAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const
{
    const QString shown = shownText();
    offset = TextUnits::resolveOffset(offset, int(shown.size()), cursorPosition());
    return unitText(shown, TextUnits::after(shown, kind, offset), start, end);
}

QString LineEditAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const
{
    const QString shown = shownText();
    offset = TextUnits::resolveOffset(offset, int(shown.size()), cursorPosition());
    return unitText(shown, TextUnits::at(shown, kind, offset), start, end);
}

int LineEditAccessible::characterCount() const
{
    return int(shownText().size());
}

QRect LineEditAccessible::characterRect(int offset) const
{
    // The offset goes on unresolved: a negative one, or one at the end of the text, gives an empty
    // rectangle.
    return LineEditGeometry::characterRect(edit(), offset);
}

int LineEditAccessible::offsetAtPoint(const QPoint &point) const
{
    return LineEditGeometry::offsetAtPoint(edit(), point);
}

void LineEditAccessible::scrollToSubstring(int start, int end)
{
    // The box scrolls to its caret, and only to it.
    setCursorPosition(end);
    // The start comes last, so it is the end sure to be in view when the substring is wider than
    // the box. The user's caret stays there.
    setCursorPosition(start);
}

QString LineEditAccessible::attributes(int offset, int *start, int *end) const
{
    // One run of the box's own font over the whole text, the end included.
    const int length = characterCount();
    if (TextUnits::resolveOffset(offset, length, cursorPosition()) < 0) {
        *start = *end = -1;
        return QString();
    }
    *start = 0;
    *end = length;
    return QString();
}

void LineEditAccessible::deleteText(int start, int end)
{
    putText(start, end, QString());
}

void LineEditAccessible::insertText(int offset, const QString &text)
{
    putText(offset, offset, text);
}

void LineEditAccessible::replaceText(int start, int end, const QString &text)
{
    putText(start, end, text);
}

// Selects the range, then lets QLineEdit replace the selection. A bad offset leaves text, caret
// and selection as they were.
void LineEditAccessible::putText(int start, int end, const QString &text)
{
    QLineEdit *e = edit();
    if (!editable())
        return;
    const int length = int(e->text().size());
    start = TextUnits::resolveOffset(start, length, e->cursorPosition());
    end = TextUnits::resolveOffset(end, length, e->cursorPosition());
    if (start < 0 || end < 0)
        return;
    // Swapped only after resolving, since -1 stands for the length: on five characters, -1 and 0
    // become 5 and 0, then 0 and 5.
    if (end < start)
        std::swap(start, end);
    // An empty range still needs the caret set, which also drops any selection the user had;
    // insert() would otherwise replace it.
    if (end > start)
        e->setSelection(start, end - start);
    else
        e->setCursorPosition(start);
    if (text.isEmpty()) {
        // Without a selection del() removes the character after the caret, so an empty range must
        // not reach it.
        if (end > start)
            e->del();
    } else {
        e->insert(text);
    }
}
