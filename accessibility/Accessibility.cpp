#include "accessibility/Accessibility.h"

#include "accessibility/LineEditAccessible.h"
#include "accessibility/TabBarAccessible.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTabBar>

namespace {

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    // Asked once per class from the object's own upwards, so a subclass of
    // QLineEdit gets here too, as "QLineEdit".
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QLineEdit"))
        return new LineEditAccessible(static_cast<QLineEdit *>(object));
    if (className == QLatin1String("QTabBar"))
        return new TabBarAccessible(static_cast<QTabBar *>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // Installing twice is a no-op: Qt keeps each factory once.
    QAccessible::installFactory(interfaceFor);
}
