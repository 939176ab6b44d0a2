#pragma once

#include "Schema.h"
#include "THIButton.h"
#include "THIEdit.h"
#include "THIEditMulti.h"
#include "THIFormatStr.h"
#include "THILabel.h"
#include "THILed.h"
#include "THIPanel.h"

class QWidget;

// Slot 10 of the Commands page, below the GPIO rows: sends the typed IR code
// as it stands. No input; output 0 carries the request path. Members are
// declared in creation order, so they are freed in reverse.
class TClassChildPanel_17DBA70 : public Schema
{
public:
    explicit TClassChildPanel_17DBA70(QWidget *page);

    THIEditMulti inner{0};

    THIPanel panel;
    THIButton send;
    THIEdit code;
    THIFormatStr irTemplate;
    THILed led;
    THILabel codeLabel;
};
