#pragma once

#include "Event.h"

#include <QRect>

class LineEditor;
class QWidget;

// Single-line edit box.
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

    // Sets the text. Like any edit box it keeps only what precedes a NUL,
    // whether written or pasted.
    void doText(const Value &value);
    Value text() const;

    LineEditor *widget() const { return m_edit; }

private:
    LineEditor *m_edit;
    bool m_writing = false;
};
