#include "app/Look.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>

namespace {

// Installed, and as narrow as the face the layout was drawn in: the widest
// row label fits its room, so that no label runs under the next button.
bool standsIn(const QFont &font)
{
    return QFontInfo(font).family() == font.family()
           && QFontMetrics(font).horizontalAdvance(QStringLiteral("GPIO16")) <= Look::kLabelRoom;
}

} // namespace

QFont Look::font()
{
    static const QFont font = [] {
        // Wine and Windows know the first three; Debian's fonts-liberation
        // and fonts-dejavu-extra the others.
        for (const char *family : {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "Liberation Sans Narrow",
                                   "DejaVu Sans Condensed"}) {
            const QFont candidate(QString::fromLatin1(family), 8);
            if (standsIn(candidate))
                return candidate;
        }
        QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        fallback.setPointSize(8);
        return fallback;
    }();
    return font;
}
