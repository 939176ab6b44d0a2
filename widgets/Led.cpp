#include "widgets/Led.h"

#include <QPainter>

Led::Led(const QColor &off, const QColor &on, QWidget *parent)
    : QWidget(parent)
    , m_off(off)
    , m_on(on)
{ }

void Led::setLit(bool lit)
{
    if (lit == m_lit)
        return;
    m_lit = lit;
    update();
}

void Led::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int side = qMin(width(), height());
    const QRectF outer(0.5, 0.5, side - 1, side - 1);
    // Rim: shadow towards the top left, light towards the bottom right, so
    // the lamp sits sunk into the panel.
    const QColor face = palette().color(QPalette::Button);
    QLinearGradient rim(outer.topLeft(), outer.bottomRight());
    rim.setColorAt(0, face.darker(170));
    rim.setColorAt(1, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(outer);
    p.setBrush(m_lit ? m_on : m_off);
    p.drawEllipse(outer.adjusted(2, 2, -2, -2));
}
