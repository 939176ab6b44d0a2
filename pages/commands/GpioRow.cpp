/*
 * Lays out one pin's controls on a RowPanel and turns each button click into a path, which leaves
 * through pathRequested. The clicks all go through send(), which fills the chosen mask with the
 * pin and a value. The lamp is not touched by a click; it changes when showLevel() is called with
 * a level that an exchange has confirmed.
 */
#include "pages/commands/GpioRow.h"

#include "arest/Arest.h"
#include "arest/PathTemplate.h"
#include "widgets/Controls.h"
#include "widgets/Led.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTime>

#include <utility>

namespace {
QString latin1(const char *s)
{
    return QString::fromLatin1(s);
}
} // namespace

// The pin is kept as text, because it goes into object names and paths and is compared with the
// text found in a path.
GpioRow::GpioRow(int pin, int top, QWidget *page)
    : RowPanel(top, page)
    , m_pin(QString::number(pin))
{
    const QString row = QStringLiteral("GPIO") + m_pin;
    // The pin makes the row's object name unique on the page, such as "gpioRow13"; the names of
    // the controls below repeat from row to row, so they are found through their row.
    setObjectName(QStringLiteral("gpioRow") + m_pin);

    // Made in this order, which is also their stacking order.
    QPushButton *write1 = addButton(this, {210, 5, 30, 20}, QStringLiteral("<1"));
    QPushButton *modeOut = addButton(this, {130, 5, 30, 20}, QStringLiteral("<"));
    QPushButton *write0 = addButton(this, {170, 5, 30, 20}, QStringLiteral("<0"));
    QPushButton *modeIn = addButton(this, {95, 5, 30, 20}, QStringLiteral(">"));
    QPushButton *read = addButton(this, {335, 5, 30, 20}, QStringLiteral(">"));
    QLineEdit *spare = addEditBox(this, {375, 5, 50, 20}, QStringLiteral("Edit"));
    QPushButton *analogWrite = addButton(this, {250, 5, 30, 20}, QStringLiteral("<"));
    QLineEdit *analogValue = addEditBox(this, {285, 5, 50, 20}, QStringLiteral("0"));
    // Kept as a member for showLevel(); the other controls are needed only in this constructor and
    // in the lambdas it connects.
    m_led = addLed();
    QLabel *label = addLabel(row, QPoint(55, 9));

    write1->setObjectName(QStringLiteral("write1"));
    modeOut->setObjectName(QStringLiteral("modeOut"));
    write0->setObjectName(QStringLiteral("write0"));
    modeIn->setObjectName(QStringLiteral("modeIn"));
    read->setObjectName(QStringLiteral("read"));
    spare->setObjectName(QStringLiteral("spare"));
    analogWrite->setObjectName(QStringLiteral("analogWrite"));
    analogValue->setObjectName(QStringLiteral("analogValue"));
    label->setObjectName(QStringLiteral("pinLabel"));

    // Spoken names carry the row, since the captions ("<", ">") say neither
    // pin nor action.
    setAccessibleName(row);
    const std::pair<QWidget *, const char *> spoken[] = {
        {modeIn, "режим ввода"},
        {modeOut, "режим вывода"},
        {write0, "записать 0"},
        {write1, "записать 1"},
        {analogWrite, "записать аналоговое значение"},
        {analogValue, "аналоговое значение"},
        {read, "прочитать"},
        {spare, "запасное поле"},
    };
    // The captions are narrow strings with Cyrillic text, so they are decoded as UTF-8; the
    // latin1() helper would garble them. Pin 13's read button is spoken as "GPIO13 прочитать".
    for (const auto &[control, action] : spoken)
        control->setAccessibleName(row + u' ' + QString::fromUtf8(action));

    connect(modeIn, &QPushButton::clicked, this, [this] { send(Arest::kMode, latin1(Arest::kModeInput)); });
    connect(modeOut, &QPushButton::clicked, this, [this] { send(Arest::kMode, latin1(Arest::kModeOutput)); });
    connect(write0, &QPushButton::clicked, this, [this] { send(Arest::kDigitalWrite, latin1(Arest::kLow)); });
    connect(write1, &QPushButton::clicked, this, [this] { send(Arest::kDigitalWrite, latin1(Arest::kHigh)); });
    // A read has no value to send, so the second argument of the mask is empty.
    connect(read, &QPushButton::clicked, this, [this] { send(Arest::kDigitalRead, {}); });
    // The analog value is taken as it stands at the click.
    connect(analogWrite, &QPushButton::clicked, this,
            [this, analogValue] { send(Arest::kAnalogWrite, analogValue->text()); });
}

void GpioRow::send(const char *mask, const QString &value)
{
    // The order matters: the pin is the first argument of the mask and the value the second.
    emit pathRequested(PathTemplate::fill(latin1(mask), {m_pin, value}));
}

// The time is this computer's clock at the call, not one from the board. A high level with
// "записано" at 14:05:09 reads "1, записано 14:05:09", so a user can see how old the lamp's state
// is.
void GpioRow::showLevel(bool high, const QString &how)
{
    m_led->setLit(high);
    const QString said = (high ? QStringLiteral("1, ") : QStringLiteral("0, ")) + how + u' '
        + QTime::currentTime().toString(u"hh:mm:ss");
    m_led->setToolTip(said);
    m_led->setAccessibleDescription(said);
}
