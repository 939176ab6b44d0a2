#pragma once

#include "Schema.h"
#include "THIButton.h"
#include "THIConvertor.h"
#include "THIEditMulti.h"
#include "THIFormatStr.h"
#include "THIGroupBox.h"

#include <array>
#include <memory>

class QWidget;

// The "Пульт" page, a TV remote of 49 keys: input 0 show; output 0 the
// request path of the pressed key's infrared code, in decimal. Members are
// declared in creation order, so they are freed in reverse.
class TClassChildGroupBox_17DBC80 : public Schema
{
public:
    using Keys = std::array<std::unique_ptr<THIButton>, 48>; // an array frees from the last

    explicit TClassChildGroupBox_17DBC80(QWidget *mainWindow);

    THIGroupBox box;
    THIEditMulti inner{1};
    Keys keys; // keys 1 .. 48
    THIConvertor codeConverter{THIConvertor::Mode::HexToInteger};
    THIFormatStr pathFormatter;
    std::unique_ptr<THIButton> powerKey; // key 49, "( I )"

    // Key 1 .. 49 by its number.
    THIButton &key(int number) const;
};
