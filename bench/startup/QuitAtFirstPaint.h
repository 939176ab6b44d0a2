#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Ends the event loop once the first top-level window has been painted: the
// quit is queued behind the paint, so the whole window is drawn and flushed.
class QuitAtFirstPaint : public QObject
{
public:
    using QObject::QObject;

    // Called with the window before the loop is told to quit.
    void setOnPainted(std::function<void(QWidget *)> onPainted) { m_onPainted = std::move(onPainted); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_seen = false;
    std::function<void(QWidget *)> m_onPainted;
};
