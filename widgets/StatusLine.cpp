/*
 * Shows one line of text, elided to fit. m_said keeps the whole, and fit() derives the label, tool
 * tip and description from it after say() and on each resize.
 */
#include "widgets/StatusLine.h"

#include <QMouseEvent>

StatusLine::StatusLine(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

void StatusLine::say(const QString &text)
{
    m_said = text;
    fit();
}

void StatusLine::clear()
{
    say({});
}

void StatusLine::fit()
{
    QLabel::setText(fontMetrics().elidedText(m_said, Qt::ElideRight, width()));
    // The tip is set only when the text was cut.
    setToolTip(text() == m_said ? QString() : m_said);
    // A screen reader reads the whole of it, not what fits.
    setAccessibleDescription(m_said);
}

void StatusLine::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    fit();
}
