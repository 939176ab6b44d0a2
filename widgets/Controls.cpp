#include "widgets/Controls.h"

#include "widgets/UndoBound.h"
#include "widgets/WholeTextValidator.h"

#include <QLineEdit>
#include <QPushButton>

QPushButton *addButton(QWidget *parent, const QRect &geometry, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    return button;
}

QLineEdit *addEditBox(QWidget *parent, const QRect &geometry, const QString &text)
{
    auto *box = new QLineEdit(parent);
    box->setValidator(new WholeTextValidator(box));
    box->setText(text);
    new UndoBound(box);
    box->setGeometry(geometry);
    return box;
}
