#include "app/Icon.h"

#include <QPixmap>

QIcon korvaneIcon()
{
    // Read once: the application and its window both take it. The alias has
    // no suffix; naming the format spares a MIME database lookup, which costs
    // more at start-up than the whole icon.
    static const QIcon icon(QPixmap(QStringLiteral(":/ICON0"), "PNG"));
    return icon;
}
