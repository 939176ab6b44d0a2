#pragma once

#include <QObject>

// Ends the program as closing its windows does when it is asked to
// terminate (SIGTERM, SIGINT, SIGHUP): the windows close, what they run is
// cancelled, and the exit status is 0. Does nothing where there are no such
// signals.
class QuitOnSignal : public QObject
{
    Q_OBJECT
public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;
};
