#pragma once

#include "Event.h"

#include <QRect>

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

    QPushButton *widget() const { return m_button; }

private:
    QPushButton *m_button;
    Value m_data;
};
