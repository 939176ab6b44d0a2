#pragma once

#include <QColor>
#include <QWidget>

// A round lamp sunk into the panel, in its "off" or "on" colour; off until
// told otherwise. Clicks on it do nothing.
class Led : public QWidget
{
    Q_OBJECT
public:
    Led(const QColor &off, const QColor &on, QWidget *parent = nullptr);

    bool isLit() const { return m_lit; }
    void setLit(bool lit);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_off;
    QColor m_on;
    bool m_lit = false;
};
