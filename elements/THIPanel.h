#pragma once

#include <QRect>

class QWidget;

// Panel with a one-pixel raised inner bevel inside a one-pixel border in the
// panel's own colour; no caption, no outer bevel.
class THIPanel
{
public:
    THIPanel(QWidget *parent, const QRect &geometry);
    ~THIPanel();
    THIPanel(const THIPanel &) = delete;
    THIPanel &operator=(const THIPanel &) = delete;

    QWidget *widget() const { return m_panel; }

private:
    QWidget *m_panel;
};
