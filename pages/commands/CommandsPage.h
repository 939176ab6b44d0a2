#pragma once

#include <QGroupBox>
#include <QList>

class GpioRow;

// The "Команды" page: nine GPIO rows and the IR code row.
class CommandsPage : public QGroupBox
{
    Q_OBJECT
public:
    explicit CommandsPage(QWidget *parent = nullptr);

    // The GPIO rows' pins, top to bottom.
    static QList<int> pins();

signals:
    // A row's button was clicked: the aREST path it stands for.
    void pathRequested(const QString &path);

public slots:
    // Every exchange of the window, whoever asked for it: `target` is the
    // aREST path, or the whole URL of one typed into the URL box. A pin
    // written ("/digital/P/1" answered 200) or read ("/digital/P" with a
    // return_value of 0 or 1) sets its row's lamp.
    void takeExchange(const QString &target, int status, const QByteArray &body);

private:
    QList<GpioRow *> m_rows;
};
