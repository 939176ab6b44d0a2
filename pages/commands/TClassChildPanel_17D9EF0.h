#pragma once

#include "GpioRow.h"

// Slot 2 of the Commands page: pin 5, fourth row from the top.
class TClassChildPanel_17D9EF0 : public GpioRow
{
public:
    explicit TClassChildPanel_17D9EF0(QWidget *page) : GpioRow(page, QStringLiteral("5"), 135) {}
};
