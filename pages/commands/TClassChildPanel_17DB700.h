#pragma once

#include "GpioRow.h"

// Slot 9 of the Commands page: pin 16, ninth row from the top.
class TClassChildPanel_17DB700 : public GpioRow
{
public:
    explicit TClassChildPanel_17DB700(QWidget *page) : GpioRow(page, QStringLiteral("16"), 305) {}
};
