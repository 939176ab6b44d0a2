#pragma once

#include "GpioRow.h"

// Slot 1 of the Commands page: pin 4, third row from the top.
class TClassChildPanel_17D9B80 : public GpioRow
{
public:
    explicit TClassChildPanel_17D9B80(QWidget *page) : GpioRow(page, QStringLiteral("4"), 100) {}
};
