#pragma once

#include "Schema.h"
#include "THIEditMulti.h"
#include "THIGroupBox.h"
#include "THIHub.h"
#include "THIMultiElement.h"

#include <array>

class QWidget;

// The "Команды" page: nine GPIO rows and the IR code row. Input 0 start-up
// (relayed to the GPIO rows in slot order), input 1 show; output 0 the
// request path of any row. Members are declared in creation order, so they
// are freed in reverse: fan-out, slots 10 to 1, page box.
class TClassChildGroupBox_17D9AD0 : public Schema
{
public:
    static constexpr int kGpioSlots = 9;

    explicit TClassChildGroupBox_17D9AD0(QWidget *mainWindow);

    THIEditMulti inner{2};

    THIGroupBox box;
    std::array<THIMultiElement, kGpioSlots + 1> rowSlots{
        THIMultiElement(1), THIMultiElement(1), THIMultiElement(1), THIMultiElement(1),
        THIMultiElement(1), THIMultiElement(1), THIMultiElement(1), THIMultiElement(1),
        THIMultiElement(1), THIMultiElement(1)};
    THIHub rowFanOut{kGpioSlots};
};
