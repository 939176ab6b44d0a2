/*
 * Builds the main window for tests and operates it through simulated key events, as a user would.
 * The constructor shows the window and looks up its boxes, buttons and tabs by object name; the
 * input helpers then work on those boxes. After an action that sends requests, settle() runs the
 * event loop until the window's request queue is idle or the time-out ends.
 */
#include "tests/support/RunningWindow.h"

#include "accessibility/Accessibility.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

// The program installs its accessible interfaces before it builds the window.
std::unique_ptr<MainWindow> makeWindow(const MainWindow::Settings &settings)
{
    installAccessibility();
    return std::make_unique<MainWindow>(settings);
}

} // namespace

// Relies on owner being declared before window in the class, since members are initialised in that
// order.
RunningWindow::RunningWindow(const MainWindow::Settings &settings)
    : owner(makeWindow(settings))
    , window(owner.get())
{
    window->show();
    // find() gives null for a name that does not exist, so renaming a widget in the window breaks
    // the pointer here, not the build.
    host = find<QLineEdit>(QStringLiteral("hostBox"));
    portBox = find<QLineEdit>(QStringLiteral("portBox"));
    url = find<QLineEdit>(QStringLiteral("urlBox"));
    reply = find<QLineEdit>(QStringLiteral("replyBox"));
    testButton = find<QPushButton>(QStringLiteral("testButton"));
    tabs = find<QTabWidget>(QStringLiteral("tabs"));
    window->activateWindow();
}

RunningWindow::~RunningWindow() = default;

void RunningWindow::retype(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    // Typing an empty string would send no key and leave the old text selected, so it is deleted
    // instead.
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
}

void RunningWindow::typeOver(QLineEdit *box, const QString &text)
{
    retype(box, {});
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(box, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

MainWindow::Settings RunningWindow::shortTimeouts()
{
    MainWindow::Settings s;
    s.http.connectTimeout = 1s;
    s.http.stallTimeout = 1s;
    s.http.totalTimeout = 3s;
    return s;
}

void RunningWindow::paste(QLineEdit *box, const QString &text)
{
    // Goes through the application's clipboard and leaves the text there, replacing what it held.
    QApplication::clipboard()->setText(text);
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Woken by the queue itself rather than polled, so that a benchmark's
// figure is the request's, not a polling interval's.
bool RunningWindow::settle(std::chrono::milliseconds timeout) const
{
    RequestQueue *queue = window->requests();
    // With nothing queued, no finished signal would come and the loop would sit out the whole
    // time-out.
    if (queue->isIdle())
        return true;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // One finished request is not enough while others wait, hence the idle check. With the loop as
    // context, the connection ends with it, so the captured reference cannot outlive it.
    QObject::connect(queue, &RequestQueue::finished, &loop, [&loop, queue] {
        if (queue->isIdle())
            loop.quit();
    });
    limit.start(timeout);
    loop.exec();
    // Asked again because the loop may have been ended by the timer.
    return queue->isIdle();
}

// The button is searched for inside its row's panel, so rows may reuse button names. Null if
// either the row or the button is absent.
QPushButton *RunningWindow::rowButton(const char *row, const char *button) const
{
    QWidget *panel = find<QWidget>(QString::fromLatin1(row));
    return panel ? panel->findChild<QPushButton *>(QString::fromLatin1(button)) : nullptr;
}
