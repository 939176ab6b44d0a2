#pragma once

#include "Event.h"

#include <QRect>

class QLabel;
class QWidget;

// Static text, left aligned, whose width follows its text.
class THILabel
{
public:
    THILabel(QWidget *parent, const QRect &geometry, const QString &text);
    ~THILabel();
    THILabel(const THILabel &) = delete;
    THILabel &operator=(const THILabel &) = delete;

    void doText(const Value &value);

    QLabel *widget() const { return m_label; }

private:
    QLabel *m_label;
};
