#include "widgets/UndoBound.h"

#include <QLineEdit>
#include <QSignalBlocker>

UndoBound::UndoBound(QLineEdit *box)
    : QObject(box)
    , m_box(box)
    , m_text(box->text())
{
    // The box emits textEdited before textChanged, and selectionChanged after both.
    connect(box, &QLineEdit::textEdited, this, &UndoBound::edited);
    connect(box, &QLineEdit::textChanged, this, &UndoBound::changed);
    connect(box, &QLineEdit::selectionChanged, this, [this] { m_selected = m_box->selectionLength(); });
}

void UndoBound::edited(const QString &text)
{
    m_edited = true;
    // An undo moves along the history and adds nothing to it.
    if (m_box->isRedoAvailable())
        return;
    // The box records one step per character: the selection it replaced, or
    // what a key removed, and what came in.
    const qsizetype inserted = text.size() - m_text.size() + m_selected;
    m_recorded += m_selected + qAbs(inserted);
    if (m_recorded > kLimit)
        startFrom(m_text, text);
}

void UndoBound::changed(const QString &text)
{
    if (!m_edited)
        m_recorded = 0;
    m_edited = false;
    m_text = text;
}

// Sets `before`, which clears the history, and makes the change to `after`
// again as one step; the text, cursor and selection end as they were.
// Silent: the box's own change goes on after this, and tells the window.
void UndoBound::startFrom(const QString &before, const QString &after)
{
    qsizetype head = 0;
    const qsizetype shorter = qMin(before.size(), after.size());
    while (head < shorter && before[head] == after[head])
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const int cursor = m_box->cursorPosition();
    const int start = m_box->selectionStart();
    const int selected = m_box->selectionLength();

    const QSignalBlocker quiet(m_box);
    m_box->setText(before);
    m_box->setSelection(int(head), int(before.size() - head - tail));
    m_box->insert(after.mid(head, after.size() - head - tail));
    if (selected > 0 && cursor == start)
        m_box->setSelection(start + selected, -selected);
    else if (selected > 0)
        m_box->setSelection(start, selected);
    else
        m_box->setCursorPosition(cursor);
    m_recorded = before.size() - head - tail + after.size() - head - tail;
    m_selected = selected;
}
