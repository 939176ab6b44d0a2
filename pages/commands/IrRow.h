#pragma once

#include "pages/commands/RowPanel.h"

// The row below the GPIO rows: has the board transmit the infrared code
// typed into its box, as it stands.
class IrRow : public RowPanel
{
    Q_OBJECT
public:
    IrRow(int top, QWidget *page);

signals:
    // "/irc?volume=" and the code box's text.
    void pathRequested(const QString &path);
};
