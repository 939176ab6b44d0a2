#pragma once

#include "Event.h"

#include <QIcon>
#include <QSize>

class QWidget;
class MainFormWidget;

// The main window: fixed place and size, nothing saved or restored. Tab,
// Shift+Tab and the arrow and page keys that a control leaves unused move the
// focus through the visible controls in reading order, wrapping at the ends.
class THIMainForm
{
public:
    THIMainForm(const QString &caption, const QSize &outerSize, const QIcon &icon);
    ~THIMainForm();
    THIMainForm(const THIMainForm &) = delete;
    THIMainForm &operator=(const THIMainForm &) = delete;

    Event onStart; // once, after delivery is switched on, before the window shows
    Event onClose; // the window is closing

    // Switches delivery on, fires onStart, shows the window.
    void start();

    QWidget *widget() const;

private:
    MainFormWidget *m_widget;
};
