/*
 * Joins two parts, each pulled from its link or taken from the event.
 */
#include "THIStrCat.h"

void THIStrCat::doStrCat(const Value &value)
{
    bool eventValueLeft = true;
    auto read = [&](const DataLink &link) {
        if (link.isLinked())
            return link.pull().toText();
        if (!eventValueLeft)
            return QString();
        eventValueLeft = false;
        return value.toText();
    };
    // Separate statements fix the order in which eventValueLeft is used up.
    const QString first = read(str1);
    const QString second = read(str2);
    onStrCat(first + second);
}
