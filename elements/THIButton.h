#pragma once

#include "Event.h"

#include <QRect>

class QColor;
class QPushButton;
class QWidget;

// Push button; never a default button.
class THIButton
{
public:
    THIButton(QWidget *parent, const QRect &geometry, const QString &caption, Value data = {});
    ~THIButton();
    THIButton(const THIButton &) = delete;
    THIButton &operator=(const THIButton &) = delete;

    Event onClick; // carries the button's own value

    // Paints the face in this colour instead of the system button face.
    void setColor(const QColor &color);
    // What assistive technology reads for a key whose caption says little or nothing.
    void setAccessibleName(const QString &name);

    QPushButton *widget() const { return m_button; }

private:
    QPushButton *m_button;
    Value m_data;
};
