#include "app/Icon.h"

QIcon korvaneIcon()
{
    // Made once: the application and its window both take it. Each size is
    // read only when something draws it; the suffix names the format, which
    // spares a look at the content.
    static const QIcon icon = [] {
        QIcon sizes;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            sizes.addFile(QStringLiteral(":/ICON0/%1.png").arg(size), QSize(size, size));
        return sizes;
    }();
    return icon;
}
