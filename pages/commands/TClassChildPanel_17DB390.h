#pragma once

#include "GpioRow.h"

// Slot 8 of the Commands page: pin 14, seventh row from the top, one pixel over the row of pin 13.
class TClassChildPanel_17DB390 : public GpioRow
{
public:
    explicit TClassChildPanel_17DB390(QWidget *page) : GpioRow(page, QStringLiteral("14"), 235) {}
};
