#pragma once

#include "Event.h"

// Joins two texts. Each part is read from its data link, or else from the
// triggering event's value (used up by the first part without a link).
class THIStrCat
{
public:
    DataLink str1;
    DataLink str2;
    Event onStrCat; // str1 + str2

    void doStrCat(const Value &value);
};
