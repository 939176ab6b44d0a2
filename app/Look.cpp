#include "app/Look.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>

namespace {

// As narrow as the face the layout was drawn in: the widest row label fits
// its room, so that no label runs under the next button.
bool standsIn(const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("GPIO16")) <= Look::kLabelRoom;
}

} // namespace

QFont Look::font()
{
    static const QFont font = [] {
        // Only installed faces are measured: matching one that is not there
        // makes the font database load stand-ins, at a cost start-up shows.
        // Wine and Windows know the first three; Debian's fonts-dejavu-extra
        // and fonts-liberation the others.
        const QStringList installed = QFontDatabase::families();
        for (const char *family :
             {"MS Sans Serif", "Microsoft Sans Serif", "Tahoma", "DejaVu Sans Condensed", "Liberation Sans Narrow"}) {
            const QFont candidate(QString::fromLatin1(family), 8);
            if (installed.contains(candidate.family()) && standsIn(candidate))
                return candidate;
        }
        QFont fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        fallback.setPointSize(8);
        return fallback;
    }();
    return font;
}
