#pragma once

#include <QColor>
#include <QRect>

class QWidget;

// Round indicator with a three-dimensional rim, filled in the colour of its
// state. Clicks on it do nothing.
class THILed
{
public:
    THILed(QWidget *parent, const QRect &geometry, const QColor &offColor, const QColor &onColor);
    ~THILed();
    THILed(const THILed &) = delete;
    THILed &operator=(const THILed &) = delete;

    QWidget *widget() const { return m_led; }

private:
    QWidget *m_led;
};
