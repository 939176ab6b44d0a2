/*
 * Shows text in a label that is widened or narrowed to its size hint after each text change.
 */
#include "THILabel.h"

#include <QLabel>

namespace {

// Auto-size keeps the top-left corner and the height.
void fitWidth(QLabel *label)
{
    label->resize(label->sizeHint().width(), label->height());
}

} // namespace

THILabel::THILabel(QWidget *parent, const QRect &geometry, const QString &text)
    : m_label(new QLabel(text, parent))
{
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Otherwise QLabel guesses the format and renders text that looks like HTML as rich text.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setGeometry(geometry);
    fitWidth(m_label);
    m_label->show();
}

THILabel::~THILabel()
{
    delete m_label;
}

void THILabel::doText(const Value &value)
{
    m_label->setText(value.toText());
    fitWidth(m_label);
}
