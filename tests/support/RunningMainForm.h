#pragma once

#include "TClassMainForm_176FB70.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// The real main window, built and started as the program does, then pointed
// at a server on 127.0.0.1 by typing into the host and port boxes.
class RunningMainForm
{
public:
    explicit RunningMainForm(const TClassMainForm_176FB70::Settings &settings = {});
    ~RunningMainForm();

    // Time-outs short enough for a test to wait them out.
    static TClassMainForm_176FB70::Settings shortTimeouts();

    // Selects all of the box's text and types `text` over it, as a user would.
    static void retype(QLineEdit *box, const QString &text);
    // Replaces the box's whole text in one change, as a paste does.
    static void paste(QLineEdit *box, const QString &text);
    void pointAt(quint16 port) { retype(host, QStringLiteral("127.0.0.1")); retype(portBox, QString::number(port)); }

    template<class T>
    T *find(const QString &objectName) const
    {
        return schema->form.widget()->findChild<T *>(objectName);
    }

    std::unique_ptr<TClassMainForm_176FB70> schema;
    QWidget *window;
    QLineEdit *host;
    QLineEdit *portBox;
    QLineEdit *url;
    QLineEdit *reply;
    QPushButton *testButton;
    QTabWidget *tabs;
};
