#include "THIPanel.h"

#include <QPainter>
#include <QWidget>

namespace {

QColor mean(const QColor &a, const QColor &b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

class PanelWidget : public QWidget
{
public:
    explicit PanelWidget(QWidget *parent) : QWidget(parent)
    {
        // It paints every pixel of itself, so a repaint inside it (a pressed
        // button) need not paint the page box and the window underneath.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QColor face = palette().color(QPalette::Button);
        QPainter p(this);
        p.fillRect(rect(), face);
        // The border is the outermost pixel, left in the face colour; the
        // bevel runs just inside it.
        const QRect bevel = rect().adjusted(1, 1, -1, -1);
        if (bevel.width() < 2 || bevel.height() < 2)
            return;
        p.setPen(mean(Qt::white, face));
        p.drawLine(bevel.topLeft(), bevel.topRight());
        p.drawLine(bevel.topLeft(), bevel.bottomLeft());
        p.setPen(mean(Qt::black, face));
        p.drawLine(bevel.bottomLeft(), bevel.bottomRight());
        p.drawLine(bevel.topRight(), bevel.bottomRight());
    }
};

} // namespace

THIPanel::THIPanel(QWidget *parent, const QRect &geometry) : m_panel(new PanelWidget(parent))
{
    m_panel->setGeometry(geometry);
    m_panel->show();
}

THIPanel::~THIPanel()
{
    delete m_panel;
}
