#pragma once

#include "GpioRow.h"

// Slot 5 of the Commands page: pin 15, eighth row from the top.
class TClassChildPanel_17DA940 : public GpioRow
{
public:
    explicit TClassChildPanel_17DA940(QWidget *page) : GpioRow(page, QStringLiteral("15"), 270) {}
};
