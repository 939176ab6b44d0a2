#include "tests/support/RunningWindow.h"

#include <QTest>

// The window is the user's to move and size once it is open.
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
};

QTEST_MAIN(WindowTest)
#include "tst_window.moc"
