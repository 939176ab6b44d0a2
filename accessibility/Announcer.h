#pragma once

#include <QObject>
#include <QString>

class QWidget;

// Has the screen reader speak a text, and shows nothing: to assistive clients
// the window holds a notification whose appearance carries the text; no
// widget is made, no focus moves, no box changes.
class Announcer : public QObject
{
    Q_OBJECT

public:
    // The announcements are the window's of `context`; the announcer is its child.
    explicit Announcer(QWidget *context);

    // The window's announcer, made at the first call.
    static Announcer *of(QWidget *context);

    void announce(const QString &text);
    // The last text announced.
    QString text() const { return m_text; }

private:
    QString m_text;
};
