#include "THIEdit.h"

#include "LineEditor.h"

THIEdit::THIEdit(QWidget *parent, const QRect &geometry, const QString &text)
    : m_edit(new LineEditor(parent))
{
    m_edit->setGeometry(geometry);
    m_edit->setText(text);
    m_edit->show();
    QObject::connect(m_edit, &LineEditor::textChanged, m_edit, [this](const QString &t) {
        if (m_writing)
            return;
        if (t.contains(QChar(0)))
            doText(t); // a paste holding a NUL keeps, and sends, only what precedes it
        else
            onChange(t);
    });
}

THIEdit::~THIEdit()
{
    delete m_edit;
}

void THIEdit::doText(const Value &value)
{
    QString t = value.toText();
    const qsizetype nul = t.indexOf(QChar(0));
    if (nul >= 0)
        t.truncate(nul);
    m_writing = true;
    m_edit->setText(t);
    m_writing = false;
    onChange(m_edit->text());
}

Value THIEdit::text() const
{
    return m_edit->text();
}
