#pragma once

#include <QAccessibleWidget>

class QLineEdit;

// A line edit as assistive clients see it: Qt's own role, states, name and
// value, with text units that hold for any text (Qt 6.4's own loops forever on
// a word query at the start of a text that begins with a non-word character)
// and one attribute run over the whole text (Qt's zero-length runs make a
// screen reader drop the last character when it reads the value on focus).
// Edits go through QLineEdit's own API, so validators, undo, the length limit
// and textEdited behave as for typing.
class LineEditAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface
{
public:
    explicit LineEditAccessible(QLineEdit *edit);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text kind, const QString &text) override;

    // QAccessibleTextInterface
    void selection(int index, int *start, int *end) const override;
    int selectionCount() const override;
    void addSelection(int start, int end) override;
    void removeSelection(int index) override;
    void setSelection(int index, int start, int end) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start, int end) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int *start, int *end) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int start, int end) override;
    QString attributes(int offset, int *start, int *end) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int start, int end) override;
    void insertText(int offset, const QString &text) override;
    void replaceText(int start, int end, const QString &text) override;

private:
    QLineEdit *edit() const;
    // What the box shows a reader: its text, or the mask in a password mode.
    QString shownText() const;
    bool editable() const;
    // Puts `text` over [start, end) as a paste there would.
    void putText(int start, int end, const QString &text);
};
