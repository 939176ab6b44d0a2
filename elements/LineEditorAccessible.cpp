/*
 * Passes Qt's accessibility calls on to a LineEditor, which holds the text, cursor and selection;
 * nothing is cached here. Qt gets an instance from create(), then asks interface_cast() for the
 * text and editing interfaces. Offsets count QString units with the end exclusive, and the one
 * selection there can be has index 0. The editing calls meet in replaceText(), which selects the
 * range and inserts over it.
 */
#include "LineEditorAccessible.h"

#include "LineEditor.h"

LineEditorAccessible::LineEditorAccessible(LineEditor *editor) : QAccessibleWidget(editor, QAccessible::EditableText)
{
}

QAccessibleInterface *LineEditorAccessible::create(const QString &className, QObject *object)
{
    // The name check is what makes the static_cast valid, as the type itself is not tested; a null
    // return lets Qt try other factories.
    if (className == u"LineEditor" && object && object->isWidgetType())
        return new LineEditorAccessible(static_cast<LineEditor *>(object));
    return nullptr;
}

LineEditor *LineEditorAccessible::editor() const
{
    return static_cast<LineEditor *>(widget());
}

void *LineEditorAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The casts must name the interface: each base lies at its own address in the object, and a
    // void pointer cannot be adjusted afterwards.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString LineEditorAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return editor()->text();
    return QAccessibleWidget::text(t);
}

void LineEditorAccessible::setText(QAccessible::Text t, const QString &text)
{
    if (t == QAccessible::Value)
        editor()->setText(text);
    else
        QAccessibleWidget::setText(t, text);
}

QAccessible::State LineEditorAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.selectableText = true;
    return s;
}

void LineEditorAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // Another index, or nothing selected, leaves both offsets at 0. A start of 2 and a length of 3
    // give 2 and 5.
    if (selectionIndex == 0 && editor()->hasSelectedText()) {
        *startOffset = editor()->selectionStart();
        *endOffset = *startOffset + editor()->selectionLength();
    }
}

int LineEditorAccessible::selectionCount() const
{
    return editor()->hasSelectedText() ? 1 : 0;
}

void LineEditorAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void LineEditorAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        editor()->deselect();
}

void LineEditorAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0)
        editor()->setSelection(startOffset, endOffset - startOffset);
}

int LineEditorAccessible::cursorPosition() const
{
    return editor()->cursorPosition();
}

void LineEditorAccessible::setCursorPosition(int position)
{
    editor()->setCursorPosition(position);
}

QString LineEditorAccessible::text(int startOffset, int endOffset) const
{
    // mid() takes a negative length as everything up to the end, so reversed offsets are caught
    // first.
    if (startOffset > endOffset)
        return {};
    return editor()->text().mid(startOffset, endOffset - startOffset);
}

int LineEditorAccessible::characterCount() const
{
    return int(editor()->text().size());
}

QRect LineEditorAccessible::characterRect(int offset) const
{
    const QRect local = editor()->characterRect(offset);
    // Accessibility works in screen coordinates; an empty rectangle stays null rather than being
    // moved to a spot on the screen.
    return local.isEmpty() ? QRect() : QRect(editor()->mapToGlobal(local.topLeft()), local.size());
}

int LineEditorAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = editor()->mapFromGlobal(point);
    return editor()->rect().contains(local) ? int(editor()->positionAtPoint(local)) : -1;
}

void LineEditorAccessible::scrollToSubstring(int startIndex, int)
{
    editor()->setCursorPosition(startIndex);
}

QString LineEditorAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = offset;
    return {};
}

void LineEditorAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, {});
}

void LineEditorAccessible::insertText(int offset, const QString &text)
{
    replaceText(offset, offset, text);
}

void LineEditorAccessible::replaceText(int startOffset, int endOffset, const QString &text)
{
    // insertText(3, ...) comes here with an empty range and selects 0 characters at 3;
    // deleteText(2, 5) selects 3 from 2 and inserts an empty string over them.
    editor()->setSelection(startOffset, endOffset - startOffset);
    editor()->insert(text);
}
