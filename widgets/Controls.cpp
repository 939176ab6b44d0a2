/*
 * Makes buttons and line edits at given places; both kinds of box go through placeBox() for the
 * same validator and undo limit.
 */
#include "widgets/Controls.h"

#include "widgets/ShownBox.h"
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

namespace {

QLineEdit *placeBox(QLineEdit *box, const QRect &geometry, const QString &text)
{
    box->setValidator(new WholeTextValidator(box));
    box->setText(text);
    // Made after setText(), so it starts from the box's first text. It is the box's child and goes
    // with it.
    new UndoBound(box);
    box->setGeometry(geometry);
    return box;
}

} // namespace

QLineEdit *addEditBox(QWidget *parent, const QRect &geometry, const QString &text)
{
    return placeBox(new QLineEdit(parent), geometry, text);
}

QLineEdit *addShownBox(QWidget *parent, const QRect &geometry)
{
    return placeBox(new ShownBox(parent), geometry, {});
}
