#pragma once

#include "Event.h"

#include <QRect>
#include <QStringList>

class QTabWidget;
class QWidget;

// Tab strip whose display area stays empty: pages lie over it as siblings.
class THITabControl
{
public:
    THITabControl(QWidget *parent, const QRect &geometry, const QStringList &tabs);
    ~THITabControl();
    THITabControl(const THITabControl &) = delete;
    THITabControl &operator=(const THITabControl &) = delete;

    Event onChange; // the new index, after the user changed the selection

    QTabWidget *widget() const { return m_tabs; }

private:
    QTabWidget *m_tabs;
};
