#include "THILed.h"

#include <QPainter>
#include <QWidget>

namespace {

class LedWidget : public QWidget
{
public:
    LedWidget(QWidget *parent, const QColor &off, const QColor &on)
        : QWidget(parent), m_off(off), m_on(on)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int side = qMin(width(), height());
        const QRectF outer(0.5, 0.5, side - 1, side - 1);
        // Rim: shadow towards the top left, light towards the bottom right,
        // so the lamp sits sunk into the panel.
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

private:
    QColor m_off;
    QColor m_on;
    bool m_lit = false; // nothing in the program switches it
};

} // namespace

THILed::THILed(QWidget *parent, const QRect &geometry, const QColor &offColor, const QColor &onColor)
    : m_led(new LedWidget(parent, offColor, onColor))
{
    m_led->setGeometry(geometry);
    m_led->show();
}

THILed::~THILed()
{
    delete m_led;
}
