#pragma once

#include "Event.h"

#include <QRect>

class QLineEdit;
class QWidget;

// Single-line edit box. Like any line edit it holds at most 32,767
// characters: a longer text, written or pasted, is cut there.
class THIEdit
{
public:
    THIEdit(QWidget *parent, const QRect &geometry, const QString &text);
    ~THIEdit();
    THIEdit(const THIEdit &) = delete;
    THIEdit &operator=(const THIEdit &) = delete;

    // Fired with the whole text on every change after construction, typed or
    // written; a write of the same text counts as a change.
    Event onChange;

    // Sets the text and clears the tool tip. Like any edit box it keeps only
    // what precedes a NUL, whether written or pasted.
    void doText(const Value &value);
    // Sets the tool tip; an empty text removes it.
    void doHint(const Value &value);
    Value text() const;

    QLineEdit *widget() const { return m_edit; }

private:
    QLineEdit *m_edit;
    bool m_writing = false;
};
