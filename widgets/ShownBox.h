#pragma once

#include <QLineEdit>

// A box the program writes and the user reads: read-only, and reached by
// Tab without its text selected, so that a screen reader reads the text
// rather than saying it is selected, and unselected again on leaving.
class ShownBox : public QLineEdit
{
    Q_OBJECT
public:
    explicit ShownBox(QWidget *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
};
