#include "GpioRow.h"

#include "Arest.h"
#include "RowLook.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {
QString latin1(const char *s) { return QString::fromLatin1(s); }
} // namespace

GpioRow::GpioRow(QWidget *page, const QString &pin, int top)
    : panel(page, {RowLook::kLeft, top, RowLook::kWidth, RowLook::kHeight})
    , write1(panel.widget(), {210, 5, 30, 20}, QStringLiteral("<1"), latin1(Arest::kHigh))
    , modeOut(panel.widget(), {130, 5, 30, 20}, QStringLiteral("<"), latin1(Arest::kModeOutput))
    , write0(panel.widget(), {170, 5, 30, 20}, QStringLiteral("<0"), latin1(Arest::kLow))
    , modeIn(panel.widget(), {95, 5, 30, 20}, QStringLiteral(">"), latin1(Arest::kModeInput))
    , read(panel.widget(), {335, 5, 30, 20}, QStringLiteral(">"))
    , spare(panel.widget(), {375, 5, 50, 20}, QStringLiteral("Edit"))
    , analogWrite(panel.widget(), {250, 5, 30, 20}, QStringLiteral("<"))
    , analogValue(panel.widget(), {285, 5, 50, 20}, QStringLiteral("0"))
    , pinHolder(pin)
    , modeTemplate(latin1(Arest::kMode), 2)
    , digitalTemplate(latin1(Arest::kDigitalWrite), 2)
    , readTemplate(latin1(Arest::kDigitalRead), 2)
    , analogTemplate(latin1(Arest::kAnalogWrite), 2)
    , led(panel.widget(), {20, 4, 25, 25}, RowLook::kLedOff, RowLook::kLedOn)
    , pinLabel(panel.widget(), {55, 9, 36, 17}, {})
    , labelPrefix(QStringLiteral("GPIO"))
{
    panel.widget()->setObjectName(QStringLiteral("gpioRow") + pin);
    write1.widget()->setObjectName(QStringLiteral("write1"));
    modeOut.widget()->setObjectName(QStringLiteral("modeOut"));
    write0.widget()->setObjectName(QStringLiteral("write0"));
    modeIn.widget()->setObjectName(QStringLiteral("modeIn"));
    read.widget()->setObjectName(QStringLiteral("read"));
    spare.widget()->setObjectName(QStringLiteral("spare"));
    analogWrite.widget()->setObjectName(QStringLiteral("analogWrite"));
    analogValue.widget()->setObjectName(QStringLiteral("analogValue"));
    led.widget()->setObjectName(QStringLiteral("led"));
    pinLabel.widget()->setObjectName(QStringLiteral("pinLabel"));

    // Spoken names, in screen order. Each carries the row as its label will
    // read ("GPIO13: прочитать"), since the label is blank until start-up and
    // the captions alone ("<", ">") say neither pin nor action.
    const QString row = labelPrefix.value().toText() + pinHolder.value().toText();
    panel.widget()->setAccessibleName(row);
    const std::pair<QWidget *, const char *> spoken[] = {
        {modeIn.widget(), "режим ввода"},
        {modeOut.widget(), "режим вывода"},
        {write0.widget(), "записать 0"},
        {write1.widget(), "записать 1"},
        {analogWrite.widget(), "записать аналоговое значение"},
        {analogValue.widget(), "аналоговое значение"},
        {read.widget(), "прочитать"},
        {spare.widget(), "запасное поле"},
    };
    for (const auto &[control, action] : spoken)
        control->setAccessibleName(row + QStringLiteral(": ") + QString::fromUtf8(action));

    // Start-up: "GPIO" + pin into the label.
    inner.onEvent[0].link(&labelJoiner, &THIStrCat::doStrCat);
    labelJoiner.str1.link(&labelPrefix, &THIMemory::value);
    labelJoiner.str2.link(&pinHolder, &THIMemory::value);
    labelJoiner.onStrCat.link(&pinLabel, &THILabel::doText);

    // %2 of mode and digital write is the clicked button's own value.
    write1.onClick.link(&digitalTemplate, &THIFormatStr::doString);
    write0.onClick.link(&digitalTemplate, &THIFormatStr::doString);
    modeOut.onClick.link(&modeTemplate, &THIFormatStr::doString);
    modeIn.onClick.link(&modeTemplate, &THIFormatStr::doString);
    read.onClick.link(&readTemplate, &THIFormatStr::doString);
    analogWrite.onClick.link(&analogTemplate, &THIFormatStr::doString);

    for (THIFormatStr *t : {&modeTemplate, &digitalTemplate, &readTemplate, &analogTemplate}) {
        t->str[0].link(&pinHolder, &THIMemory::value);
        t->onFString.link([this](const Value &path) { inner.doWork(0, path); });
    }
    analogTemplate.str[1].link(&analogValue, &THIEdit::text);
}
