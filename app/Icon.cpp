#include "app/Icon.h"

#include <QPixmap>

QIcon korvaneIcon()
{
    // The alias has no suffix; naming the format spares a MIME database
    // lookup, which costs more at start-up than the whole icon.
    return QIcon(QPixmap(QStringLiteral(":/ICON0"), "PNG"));
}
