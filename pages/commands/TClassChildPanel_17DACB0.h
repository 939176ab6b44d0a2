#pragma once

#include "GpioRow.h"

// Slot 6 of the Commands page: pin 13, sixth row from the top.
class TClassChildPanel_17DACB0 : public GpioRow
{
public:
    explicit TClassChildPanel_17DACB0(QWidget *page) : GpioRow(page, QStringLiteral("13"), 205) {}
};
