/*
 * Declares the adapter that presents one LineEditor to QAccessible as a widget with editable text.
 * Inheriting the two text interfaces does not by itself let Qt find them; interface_cast() hands
 * them out. There are no data members, so the editor, reached through the base's widget(), stays
 * the sole holder of state.
 */
#pragma once

#include <QAccessibleWidget>

class LineEditor;

// What assistive technology reads of an edit box and does with it: its text,
// cursor and selection, and edits, as for any line edit.
class LineEditorAccessible : public QAccessibleWidget,
                             public QAccessibleTextInterface,
                             public QAccessibleEditableTextInterface
{
public:
    explicit LineEditorAccessible(LineEditor *editor);
    // For QAccessible::installFactory.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    // By kind of text, such as the value; the overload with two offsets returns a range of the
    // value.
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    // The definition uses startIndex alone, moving the cursor there.
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int startOffset, int endOffset, const QString &text) override;

private:
    // The cast inside holds because the constructor accepts nothing but a LineEditor.
    LineEditor *editor() const;
};
