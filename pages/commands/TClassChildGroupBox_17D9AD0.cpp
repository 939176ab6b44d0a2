#include "TClassChildGroupBox_17D9AD0.h"

#include <QGroupBox>

TClassChildGroupBox_17D9AD0::TClassChildGroupBox_17D9AD0(QWidget *mainWindow)
    : box(mainWindow, {15, 125, 450, 445}, QStringLiteral("Команды"))
{
    box.widget()->setObjectName(QStringLiteral("commandsPage"));
    inner.onEvent[1].link(&box, &THIGroupBox::doBringToFront);
}
