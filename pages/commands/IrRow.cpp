/*
 * Lays out the infrared row on a RowPanel: a send button, a code box, a lamp and a label. A click
 * fills the infrared path with the box's text and emits it through pathRequested.
 */
#include "pages/commands/IrRow.h"

#include "arest/Arest.h"
#include "arest/PathTemplate.h"
#include "widgets/Controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

IrRow::IrRow(int top, QWidget *page)
    : RowPanel(top, page)
{
    const QString row = QStringLiteral("ИК");
    setObjectName(QStringLiteral("irRow"));

    QPushButton *send = addButton(this, {101, 5, 30, 20}, QStringLiteral("<"));
    QLineEdit *code = addEditBox(this, {141, 5, 155, 20}, QStringLiteral("0"));
    // The pointer is not kept, as this row has no counterpart to GpioRow's showLevel().
    addLed();
    QLabel *label = addLabel(row, QPoint(70, 10));

    send->setObjectName(QStringLiteral("irSend"));
    code->setObjectName(QStringLiteral("irCode"));
    label->setObjectName(QStringLiteral("codeLabel"));

    // Spoken names carry the row's label: "<" alone says nothing.
    setAccessibleName(row);
    send->setAccessibleName(row + QStringLiteral(" отправить код"));
    code->setAccessibleName(row + QStringLiteral(" код"));

    // The box is captured as a pointer and read at the click, so later edits count; the text is
    // not checked here.
    connect(send, &QPushButton::clicked, this, [this, code] {
        emit pathRequested(PathTemplate::fill(QString::fromLatin1(Arest::kIrCode), {code->text()}));
    });
}
