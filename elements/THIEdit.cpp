#include "THIEdit.h"

#include <QFont>
#include <QLineEdit>

#include <limits>

THIEdit::THIEdit(QWidget *parent, const QRect &geometry, const QString &text)
    : m_edit(new QLineEdit(parent))
{
    // A line edit cuts at 32,767 characters unless told otherwise.
    m_edit->setMaxLength(std::numeric_limits<int>::max());
    // Skips shaping wherever the script does not need it (scripts that do
    // still get it): a long reply lays out in half the time, and so does
    // every paint, which measures the whole text again. Only the strategy is
    // set, so family and size are still inherited from the window.
    QFont noShaping;
    noShaping.setStyleStrategy(QFont::PreferNoShaping);
    m_edit->setFont(noShaping);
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
    m_writing = true;
    m_edit->setText(t);
    m_writing = false;
    onChange(m_edit->text());
}

Value THIEdit::text() const
{
    return m_edit->text();
}
