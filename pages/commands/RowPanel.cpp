/*
 * Gives the rows of the page their common place, size and painted bevel, and makes the lamp and
 * label that the derived rows put on themselves.
 */
#include "pages/commands/RowPanel.h"

#include "widgets/Led.h"

#include <QLabel>
#include <QPainter>

namespace {

QColor mean(const QColor &a, const QColor &b)
{
    // Integer division rounds each channel down: 255 and 240 give 247.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

RowPanel::RowPanel(int top, QWidget *page)
    : QWidget(page)
{
    setGeometry(kLeft, top, kWidth, kHeight);
    // It paints every pixel of itself, so a repaint inside it (a pressed
    // button) need not paint the page box and the window underneath.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void RowPanel::paintEvent(QPaintEvent *)
{
    const QColor face = palette().color(QPalette::Button);
    QPainter p(this);
    // Needed on each paint: with WA_OpaquePaintEvent set, Qt does not clear the background first.
    p.fillRect(rect(), face);
    // At 431 by 31 the bevel runs from (1, 1) to (429, 29), leaving the outer pixel in the face
    // colour.
    const QRect bevel = rect().adjusted(1, 1, -1, -1);
    if (bevel.width() < 2 || bevel.height() < 2)
        return;
    p.setPen(mean(Qt::white, face));
    p.drawLine(bevel.topLeft(), bevel.topRight());
    p.drawLine(bevel.topLeft(), bevel.bottomLeft());
    // Drawn after the light lines, so the dark colour wins the two corners they share.
    p.setPen(mean(Qt::black, face));
    p.drawLine(bevel.bottomLeft(), bevel.bottomRight());
    p.drawLine(bevel.topRight(), bevel.bottomRight());
}

Led *RowPanel::addLed()
{
    auto *led = new Led(QColor(128, 0, 0), QColor(255, 0, 0), this);
    led->setGeometry(20, 4, 25, 25);
    led->setObjectName(QStringLiteral("led"));
    return led;
}

QLabel *RowPanel::addLabel(const QString &text, QPoint topLeft)
{
    auto *label = new QLabel(text, this);
    // Set before sizeHint() is asked, so the width is measured for plain text.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(topLeft.x(), topLeft.y(), label->sizeHint().width(), 17);
    return label;
}
