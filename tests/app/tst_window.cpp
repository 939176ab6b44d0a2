#include "tests/support/RunningWindow.h"

#include <QTest>

// The window is the user's to move and size once it is open; its controls
// stay where they are whatever the window's size.
class WindowTest : public QObject
{
    Q_OBJECT

private slots:
    void restoringKeepsWhereTheUserPutIt()
    {
        RunningWindow w;
        w.window->move(200, 150);
        w.window->resize(700, 700);
        const QRect placed = w.window->geometry();
        w.window->showMinimized();
        w.window->showNormal();
        QCOMPARE(w.window->geometry(), placed);
    }

    void resizingMovesAndStretchesNothing()
    {
        RunningWindow w;
        const QRect host = w.host->geometry();
        const QRect tabs = w.tabs->geometry();
        w.window->resize(900, 900);
        QCOMPARE(w.host->geometry(), host);
        QCOMPARE(w.tabs->geometry(), tabs);
        w.window->resize(200, 200);
        QCOMPARE(w.tabs->geometry(), tabs);
    }
};

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
