#include "TClassChildGroupBox_17DBC80.h"

#include <QGroupBox>

TClassChildGroupBox_17DBC80::TClassChildGroupBox_17DBC80(QWidget *mainWindow)
    : box(mainWindow, {15, 125, 450, 443}, QStringLiteral("Пульт"))
{
    box.widget()->setObjectName(QStringLiteral("remotePage"));
    inner.onEvent[0].link(&box, &THIGroupBox::doBringToFront);
}
