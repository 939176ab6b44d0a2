#pragma once

#include "GpioRow.h"

// Slot 4 of the Commands page: pin 2, second row from the top.
class TClassChildPanel_17DA5D0 : public GpioRow
{
public:
    explicit TClassChildPanel_17DA5D0(QWidget *page) : GpioRow(page, QStringLiteral("2"), 65) {}
};
