#include "widgets/ShownBox.h"

ShownBox::ShownBox(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

void ShownBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // QLineEdit selects all of its text when Tab brings the focus.
    deselect();
}
