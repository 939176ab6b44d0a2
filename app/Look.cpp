#include "app/Look.h"

#include <QFontDatabase>
#include <QFontInfo>

QFont Look::font()
{
    static const QFont font = [] {
        QFont wanted(QStringLiteral("MS Sans Serif"), 8);
        if (QFontInfo(wanted).family() == wanted.family())
            return wanted;
        QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        fallback.setPointSize(8);
        return fallback;
    }();
    return font;
}
