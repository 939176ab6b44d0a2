#include "app/Icon.h"

#include <QPixmap>

QIcon korvaneIcon()
{
    // Made once: the application and its window both take it. Naming the
    // format spares the image reader's probe of every format it knows,
    // which costs start-up more than reading the pictures.
    static const QIcon icon = [] {
        QIcon sizes;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            sizes.addPixmap(QPixmap(QStringLiteral(":/ICON0/%1.png").arg(size), "PNG"));
        return sizes;
    }();
    return icon;
}
