/*
 * Puts the page together from a group box and ten row slots and wires them up. Start-up passes
 * from inner through rowFanOut to the GPIO slots, show brings the box to the front, and a path
 * from any slot leaves through output 0 of inner.
 */
#include "TClassChildGroupBox_17D9AD0.h"

#include "TClassChildPanel_17D9B80.h"
#include "TClassChildPanel_17D9EF0.h"
#include "TClassChildPanel_17DA260.h"
#include "TClassChildPanel_17DA5D0.h"
#include "TClassChildPanel_17DA940.h"
#include "TClassChildPanel_17DACB0.h"
#include "TClassChildPanel_17DB020.h"
#include "TClassChildPanel_17DB390.h"
#include "TClassChildPanel_17DB700.h"
#include "TClassChildPanel_17DBA70.h"

#include <QGroupBox>

TClassChildGroupBox_17D9AD0::TClassChildGroupBox_17D9AD0(QWidget *mainWindow)
    : box(mainWindow, {15, 125, 450, 445}, QStringLiteral("Команды"))
{
    box.widget()->setObjectName(QStringLiteral("commandsPage"));

    inner.onEvent[0].link(&rowFanOut, &THIHub::doEvent);
    // Stops before the last slot: the infrared row there has no input to relay start-up to.
    for (int k = 0; k < kGpioSlots; ++k) {
        THIMultiElement &slot = rowSlots[size_t(k)];
        // `slot` refers to the array element itself, so the captured reference outlives the loop.
        rowFanOut.onEvent[size_t(k)].link([&slot](const Value &v) { slot.doWork(0, v); });
    }
    inner.onEvent[1].link(&box, &THIGroupBox::doBringToFront);
    for (THIMultiElement &slot : rowSlots)
        slot.onEvent[0].link([this](const Value &path) { inner.doWork(0, path); });

    QWidget *const page = box.widget();
    // Creation order is stacking order: pin 14's row at 235 must follow pin 13's, which covers 205
    // to 235.
    rowSlots[0].create<TClassChildPanel_17D9B80>(page);
    rowSlots[1].create<TClassChildPanel_17D9EF0>(page);
    rowSlots[2].create<TClassChildPanel_17DA260>(page);
    rowSlots[3].create<TClassChildPanel_17DA5D0>(page);
    rowSlots[4].create<TClassChildPanel_17DA940>(page);
    rowSlots[5].create<TClassChildPanel_17DACB0>(page);
    rowSlots[6].create<TClassChildPanel_17DB020>(page);
    rowSlots[7].create<TClassChildPanel_17DB390>(page);
    rowSlots[8].create<TClassChildPanel_17DB700>(page);
    rowSlots[9].create<TClassChildPanel_17DBA70>(page);
}
