/*
 * Makes the infrared row's controls and links them in a chain: a click on send makes irTemplate
 * format the path, with the text of code as its one argument, and the result leaves through output
 * 0 of inner.
 */
#include "TClassChildPanel_17DBA70.h"

#include "Arest.h"
#include "RowLook.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kRow = QStringLiteral("ИК");
} // namespace

// Members are initialised in the order they are declared, so panel exists before the controls that
// take its widget as parent. Its top of 340 continues the 35-pixel step from pin 16's row at 305.
TClassChildPanel_17DBA70::TClassChildPanel_17DBA70(QWidget *page)
    : panel(page, {RowLook::kLeft, 340, RowLook::kWidth, RowLook::kHeight})
    , send(panel.widget(), {101, 5, 30, 20}, QStringLiteral("<"))
    , code(panel.widget(), {141, 5, 155, 20}, QStringLiteral("0"))
    , irTemplate(QString::fromLatin1(Arest::kIrCode), 1)
    , led(panel.widget(), {20, 4, 25, 25}, RowLook::kLedOff, RowLook::kLedOn)
    , codeLabel(panel.widget(), {70, 10, 19, 17}, kRow)
{
    panel.widget()->setObjectName(QStringLiteral("irRow"));
    send.widget()->setObjectName(QStringLiteral("irSend"));
    code.widget()->setObjectName(QStringLiteral("irCode"));
    led.widget()->setObjectName(QStringLiteral("led"));
    codeLabel.widget()->setObjectName(QStringLiteral("codeLabel"));

    // Spoken names carry the row's label: "<" alone says nothing.
    panel.widget()->setAccessibleName(kRow);
    send.widget()->setAccessibleName(kRow + QStringLiteral(": отправить код"));
    code.widget()->setAccessibleName(kRow + QStringLiteral(": код"));

    send.onClick.link(&irTemplate, &THIFormatStr::doString);
    irTemplate.str[0].link(&code, &THIEdit::text);
    irTemplate.onFString.link([this](const Value &path) { inner.doWork(0, path); });
}
