#pragma once

#include "Schema.h"
#include "THIGroupBox.h"
#include "THIMultiElement.h"

class QWidget;

// The "Пульт" page: input 0 show; output 0 request path.
class TClassChildGroupBox_17DBC80 : public Schema
{
public:
    explicit TClassChildGroupBox_17DBC80(QWidget *mainWindow);

    THIGroupBox box;
    THIEditMulti inner{1, 1};
};
