#pragma once

#include <QRect>
#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

// Controls sit at fixed pixel places; these make them so, owned by `parent`.

QPushButton *addButton(QWidget *parent, const QRect &geometry, const QString &caption);

// A line edit whose text stays whole however it gets there (WholeTextValidator)
// and whose undo history stays bounded (UndoBound).
QLineEdit *addEditBox(QWidget *parent, const QRect &geometry, const QString &text);

// The same, read-only, for what the program shows (ShownBox).
QLineEdit *addShownBox(QWidget *parent, const QRect &geometry);
