#pragma once

#include <QColor>
#include <QWidget>

// A round lamp sunk into the panel, in its "off" or "on" colour. Nothing in
// the program switches it; clicks on it do nothing.
class Led : public QWidget
{
    Q_OBJECT
public:
    Led(const QColor &off, const QColor &on, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_off;
    QColor m_on;
    bool m_lit = false;
};
