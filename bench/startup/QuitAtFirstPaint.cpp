/*
 * Lets every event through, but at the first paint of a top-level window queues one callback with
 * that window and then the quit.
 */
#include "bench/startup/QuitAtFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

bool QuitAtFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow()) {
        // Later paints, before the loop ends, queue nothing more.
        m_seen = true;
        QWidget *window = static_cast<QWidget *>(watched);
        QTimer::singleShot(0, qApp, [this, window] {
            if (m_onPainted)
                m_onPainted(window);
            QCoreApplication::quit();
        });
    }
    return QObject::eventFilter(watched, event);
}
