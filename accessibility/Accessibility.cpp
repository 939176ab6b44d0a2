#include "Accessibility.h"

#include "LineEditAccessible.h"

#include <QAccessible>
#include <QLineEdit>

namespace {

QAccessibleInterface *interfaceFor(const QString &className, QObject *object)
{
    // Asked once per class from the object's own upwards, so a subclass of
    // QLineEdit gets here too, as "QLineEdit".
    if (className == QLatin1String("QLineEdit") && object && object->isWidgetType())
        return new LineEditAccessible(static_cast<QLineEdit *>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // Installing twice is a no-op: Qt keeps each factory once.
    QAccessible::installFactory(interfaceFor);
}
