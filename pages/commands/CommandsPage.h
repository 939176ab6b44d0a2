#pragma once

#include <QGroupBox>

// The "Команды" page: nine GPIO rows and the IR code row.
class CommandsPage : public QGroupBox
{
    Q_OBJECT
public:
    explicit CommandsPage(QWidget *parent = nullptr);

signals:
    // A row's button was clicked: the aREST path it stands for.
    void pathRequested(const QString &path);
};
