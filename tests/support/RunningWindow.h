#pragma once

#include "app/MainWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <chrono>
#include <memory>

// The real main window, built and shown as the program does, then pointed
// at a server on 127.0.0.1 by typing into the host and port boxes.
class RunningWindow
{
public:
    explicit RunningWindow(const MainWindow::Settings &settings = {});
    ~RunningWindow();

    // Time-outs short enough for a test to wait them out.
    static MainWindow::Settings shortTimeouts();

    // Selects all of the box's text and types `text` over it, as a user would.
    static void retype(QLineEdit *box, const QString &text);
    // The same, for any text: QTest::keyClicks takes only Latin-1, so other
    // characters come as key events carrying their text.
    static void typeOver(QLineEdit *box, const QString &text);
    // Replaces the box's whole text in one change, as a paste does.
    static void paste(QLineEdit *box, const QString &text);
    // Waits until every request the window queued has ended and what came
    // of it is shown; false if that takes longer than `timeout`.
    bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

    void pointAt(quint16 port)
    {
        retype(host, QStringLiteral("127.0.0.1"));
        retype(portBox, QString::number(port));
    }

    // The button `button` of the row `row` ("gpioRow13", "write1").
    QPushButton *rowButton(const char *row, const char *button) const;

    template<class T>
    T *find(const QString &objectName) const
    {
        return window->findChild<T *>(objectName);
    }

    std::unique_ptr<MainWindow> owner;
    MainWindow *window;
    QLineEdit *host;
    QLineEdit *portBox;
    QLineEdit *url;
    QLineEdit *reply;
    QPushButton *testButton;
    QTabWidget *tabs;
};
