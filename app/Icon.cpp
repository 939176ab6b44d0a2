#include "Icon.h"

QIcon korvaneIcon()
{
    // Each size is read only when something draws it; the suffix names the
    // format, which spares a look at the content.
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/ICON0/%1.png").arg(size), QSize(size, size));
    return icon;
}
