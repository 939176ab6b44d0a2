/*
 * Turns a text into a notification event for assistive clients. of() finds or makes the announcer
 * of a window, and the constructor registers an interface that reads its name back from the
 * announcer. announce() stores the text before it sends the event, so a client that asks for the
 * name in answer gets the new text.
 */
#include "accessibility/Announcer.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

namespace {

// A notification of the window's that exists for assistive clients only.
class AnnouncementAccessible : public QAccessibleObject
{
public:
    explicit AnnouncementAccessible(Announcer *announcer)
        : QAccessibleObject(announcer)
    { }

    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(object()->parent()); }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QString();
        return static_cast<Announcer *>(object())->text();
    }
};

} // namespace

Announcer::Announcer(QWidget *context)
    : QObject(context ? context->window() : nullptr)
{
    setObjectName(QStringLiteral("announcer"));
    // Qt's cache owns the interface from here on, and finds it when an event names this object.
    QAccessible::registerAccessibleInterface(new AnnouncementAccessible(this));
}

Announcer *Announcer::of(QWidget *context)
{
    QWidget *window = context->window();
    // Direct children only: a dialog parented to this window has its announcer one level deeper,
    // and that one must not be taken.
    if (auto *existing = window->findChild<Announcer *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new Announcer(window);
}

void Announcer::announce(const QString &text)
{
    m_text = text;
    // Screen readers speak a notification when it appears, whatever has the focus.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}
