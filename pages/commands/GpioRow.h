#pragma once

#include "pages/commands/RowPanel.h"

class Led;

// One pin's strip of the Commands page: mode input and output, digital
// write 0 and 1, analog write of the typed value, digital read.
class GpioRow : public RowPanel
{
    Q_OBJECT
public:
    GpioRow(int pin, int top, QWidget *page);

    QString pin() const { return m_pin; }
    // The pin's level as last learnt: `how` says how ("записано",
    // "прочитано"), for the lamp's tool tip and description.
    void showLevel(bool high, const QString &how);

signals:
    // A button was clicked: the aREST path it stands for, e.g. "/digital/13/1".
    void pathRequested(const QString &path);

private:
    // `mask` filled with the pin and `value`.
    void send(const char *mask, const QString &value);

    QString m_pin;
    Led *m_led;
};
