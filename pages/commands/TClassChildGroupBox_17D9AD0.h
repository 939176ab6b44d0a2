#pragma once

#include "Schema.h"
#include "THIGroupBox.h"
#include "THIMultiElement.h"

class QWidget;

// The "Команды" page: input 0 start-up, input 1 show; output 0 request path.
class TClassChildGroupBox_17D9AD0 : public Schema
{
public:
    explicit TClassChildGroupBox_17D9AD0(QWidget *mainWindow);

    THIGroupBox box;
    THIEditMulti inner{2, 1};
};
