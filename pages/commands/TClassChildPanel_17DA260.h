#pragma once

#include "GpioRow.h"

// Slot 3 of the Commands page: pin 0, uppermost row.
class TClassChildPanel_17DA260 : public GpioRow
{
public:
    explicit TClassChildPanel_17DA260(QWidget *page) : GpioRow(page, QStringLiteral("0"), 30) {}
};
