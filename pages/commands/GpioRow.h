#pragma once

#include "Schema.h"
#include "THIButton.h"
#include "THIEdit.h"
#include "THIEditMulti.h"
#include "THIFormatStr.h"
#include "THILabel.h"
#include "THILed.h"
#include "THIMemory.h"
#include "THIPanel.h"
#include "THIStrCat.h"

class QWidget;

// One pin's strip of the Commands page: mode, digital write, read and analog
// write buttons. Input 0 (start-up) labels the row; output 0 carries every
// request path. Members are declared in creation order, so they are freed in
// reverse.
class GpioRow : public Schema
{
public:
    GpioRow(QWidget *page, const QString &pin, int top);

    THIEditMulti inner{1};

    THIPanel panel;
    THIButton write1;
    THIButton modeOut;
    THIButton write0;
    THIButton modeIn;
    THIButton read;
    THIEdit spare;
    THIButton analogWrite;
    THIEdit analogValue;
    THIMemory pinHolder;
    THIFormatStr modeTemplate;
    THIFormatStr digitalTemplate;
    THIFormatStr readTemplate;
    THIFormatStr analogTemplate;
    THILed led;
    THILabel pinLabel;
    THIMemory labelPrefix;
    THIStrCat labelJoiner;
};
