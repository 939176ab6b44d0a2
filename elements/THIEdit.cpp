/*
 * Wraps a line edit so that typed and written changes both leave through onChange, written ones
 * with Qt's own change signal muted by m_writing.
 */
#include "THIEdit.h"

#include <QLineEdit>

THIEdit::THIEdit(QWidget *parent, const QRect &geometry, const QString &text)
    : m_edit(new QLineEdit(parent))
{
    m_edit->setGeometry(geometry);
    m_edit->setText(text);
    m_edit->show();
    QObject::connect(m_edit, &QLineEdit::textChanged, m_edit, [this](const QString &t) {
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
    // setText emits textChanged only when the text differs, so the signal is muted and onChange
    // called directly, once per write.
    m_writing = true;
    m_edit->setText(t);
    m_edit->setToolTip({});
    m_writing = false;
    onChange(m_edit->text());
}

void THIEdit::doHint(const Value &value)
{
    m_edit->setToolTip(value.toText());
}

Value THIEdit::text() const
{
    return m_edit->text();
}
