#include "pages/commands/CommandsPage.h"

#include "pages/commands/GpioRow.h"
#include "pages/commands/IrRow.h"

namespace {

struct Row {
    int pin;
    int top;
};

// In the order they are made, which is their stacking order: GPIO13's row
// reaches one pixel into GPIO14's, which lies above it.
constexpr Row kRows[] = {
    {4, 100}, {5, 135}, {0, 30}, {2, 65}, {15, 270}, {13, 205}, {12, 170}, {14, 235}, {16, 305},
};
constexpr int kIrRowTop = 340;

} // namespace

CommandsPage::CommandsPage(QWidget *parent) : QGroupBox(QStringLiteral("Команды"), parent)
{
    setObjectName(QStringLiteral("commandsPage"));
    setGeometry(15, 125, 450, 445);
    for (const Row &r : kRows) {
        auto *row = new GpioRow(r.pin, r.top, this);
        connect(row, &GpioRow::pathRequested, this, &CommandsPage::pathRequested);
    }
    auto *ir = new IrRow(kIrRowTop, this);
    connect(ir, &IrRow::pathRequested, this, &CommandsPage::pathRequested);
}
