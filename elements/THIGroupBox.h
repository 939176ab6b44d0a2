#pragma once

#include "Event.h"

#include <QRect>

class QGroupBox;
class QWidget;

// Group box that a page lives in.
class THIGroupBox
{
public:
    THIGroupBox(QWidget *parent, const QRect &geometry, const QString &caption);
    ~THIGroupBox();
    THIGroupBox(const THIGroupBox &) = delete;
    THIGroupBox &operator=(const THIGroupBox &) = delete;

    // Raises the box above its siblings and shows it, without moving,
    // resizing, activating it or taking the focus. Other page boxes on the
    // same parent are hidden, so that only this page is seen and the focus
    // chain never wanders into a covered page.
    void doBringToFront(const Value & = {});

    QGroupBox *widget() const { return m_box; }

private:
    QGroupBox *m_box;
};
