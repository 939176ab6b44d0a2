#pragma once

#include "HttpExchange.h"
#include "Schema.h"
#include "THIButton.h"
#include "THIConvertor.h"
#include "THIDoData.h"
#include "THIEdit.h"
#include "THIFormatStr.h"
#include "THIHTTP_Get.h"
#include "THIHub.h"
#include "THIIndexToChanel.h"
#include "THIMainForm.h"
#include "THIMultiElement.h"
#include "THIPing.h"
#include "THIStrCat.h"
#include "THITabControl.h"

// The main window: connection bar, URL and reply boxes, the request road,
// the link test, the tab strip and the two pages. Members are declared in
// creation order, so they are freed in reverse.
class TClassMainForm_176FB70 : public Schema
{
public:
    struct Settings {
        Http::Options http;
        THIPing::Settings ping;
    };

    TClassMainForm_176FB70();
    explicit TClassMainForm_176FB70(const Settings &settings);
    ~TClassMainForm_176FB70() override;

    // Switches delivery on, runs the start-up fan-out, shows the window.
    void start() { form.start(); }

    THIMainForm form;
    THIHTTP_Get http;
    THIConvertor replyConverter{THIConvertor::Mode::StreamToText};
    THIStrCat urlJoiner;
    THIEdit replyBox;
    THIPing probe;
    THIButton testButton;
    THIEdit urlBox;
    THIEdit hostBox;
    THIEdit portBox;
    THIFormatStr baseUrl;
    THIHub reformat{1};
    THIHub startFanOut{3};
    THIDoData rootPath;
    THITabControl tabs;
    THIMultiElement commandsPage{1};
    THIMultiElement remotePage{1};
    THIIndexToChanel tabToPage{3};
    THIHub commandsShow{1};
};
