#include "widgets/WholeTextValidator.h"

#include <QLineEdit>

WholeTextValidator::WholeTextValidator(QLineEdit *box)
    : QValidator(box)
    , m_box(box)
{ }

QValidator::State WholeTextValidator::validate(QString &text, int &cursor) const
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    // The box cuts a longer text at its limit, which may fall inside a pair.
    if (text.size() >= m_box->maxLength() && text.back().isHighSurrogate())
        text.chop(1);
    cursor = qMin(cursor, int(text.size()));
    return Acceptable;
}
