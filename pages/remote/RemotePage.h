#pragma once

#include <QGroupBox>

// The "Пульт" page: a TV remote of 49 keys, each of which has the board
// transmit its infrared code.
class RemotePage : public QGroupBox
{
    Q_OBJECT
public:
    explicit RemotePage(QWidget *parent = nullptr);

signals:
    // "/irc?volume=" and the pressed key's code in decimal.
    void pathRequested(const QString &path);
};
