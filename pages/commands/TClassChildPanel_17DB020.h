#pragma once

#include "GpioRow.h"

// Slot 7 of the Commands page: pin 12, fifth row from the top.
class TClassChildPanel_17DB020 : public GpioRow
{
public:
    explicit TClassChildPanel_17DB020(QWidget *page) : GpioRow(page, QStringLiteral("12"), 170) {}
};
