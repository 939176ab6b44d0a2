#pragma once

#include "pages/commands/RowPanel.h"

// One pin's strip of the Commands page: mode input and output, digital
// write 0 and 1, analog write of the typed value, digital read.
class GpioRow : public RowPanel
{
    Q_OBJECT
public:
    GpioRow(int pin, int top, QWidget *page);

signals:
    // A button was clicked: the aREST path it stands for, e.g. "/digital/13/1".
    void pathRequested(const QString &path);

private:
    // `mask` filled with the pin and `value`.
    void send(const char *mask, const QString &value);

    QString m_pin;
};
