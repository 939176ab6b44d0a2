// How soon the window paints after it is asked to, and how soon it takes a
// key press, while a request waits on a board that stays silent, against the
// same on an idle window: the time from update() to the paint event of the
// whole window, and from a key press put in the event queue to the reply
// box's edit, 20 times each.
//   bench_repaint [--runs N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/Figures.h"
#include "tests/support/HeldReplies.h"
#include "tests/support/RunningWindow.h"
#include "tests/support/TestHttpServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace std::chrono_literals;

namespace {

// Asks `target` for a paint `runs` times, 10 ms apart, and times each until
// its paint event; then calls `done` with the milliseconds.
class PaintTimer : public QObject
{
public:
    PaintTimer(QWidget *target, int runs)
        : m_target(target)
        , m_runs(runs)
    {
        target->installEventFilter(this);
    }

    void start(std::function<void(std::vector<double>)> done)
    {
        m_done = std::move(done);
        m_samples.clear();
        ask();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_asked) {
            m_asked = false;
            m_samples.push_back(double(m_clock.nsecsElapsed()) / 1e6);
            if (int(m_samples.size()) == m_runs)
                QTimer::singleShot(0, this, [this] { m_done(m_samples); });
            else
                QTimer::singleShot(10, this, [this] { ask(); });
        }
        return false;
    }

private:
    void ask()
    {
        m_asked = true;
        m_clock.start();
        m_target->update();
    }

    QWidget *m_target;
    int m_runs;
    bool m_asked = false;
    QElapsedTimer m_clock;
    std::vector<double> m_samples;
    std::function<void(std::vector<double>)> m_done;
};

// Puts a key press for `box` in the event queue `runs` times, 10 ms apart,
// and times each until the box has taken it; then calls `done`.
class InputTimer : public QObject
{
public:
    InputTimer(QLineEdit *box, int runs)
        : m_box(box)
        , m_runs(runs)
    {
        connect(box, &QLineEdit::textEdited, this, [this] {
            if (!m_asked)
                return;
            m_asked = false;
            m_samples.push_back(double(m_clock.nsecsElapsed()) / 1e6);
            if (int(m_samples.size()) == m_runs)
                QTimer::singleShot(0, this, [this] { m_done(m_samples); });
            else
                QTimer::singleShot(10, this, [this] { ask(); });
        });
    }

    void start(std::function<void(std::vector<double>)> done)
    {
        m_done = std::move(done);
        m_samples.clear();
        m_box->setFocus();
        ask();
    }

private:
    void ask()
    {
        m_asked = true;
        m_clock.start();
        QCoreApplication::postEvent(m_box,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
        QCoreApplication::postEvent(m_box,
                                    new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
    }

    QLineEdit *m_box;
    int m_runs;
    bool m_asked = false;
    QElapsedTimer m_clock;
    std::vector<double> m_samples;
    std::function<void(std::vector<double>)> m_done;
};

} // namespace

int main(int argc, char *argv[])
{
    int runs = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(20, std::atoi(argv[i + 1]));
    }
    dropProxyEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // A board that takes the request and says nothing until told to.
    TestHttpServer server;
    HeldReplies held(server);

    RunningWindow form;
    form.pointAt(server.port());
    QElapsedTimer shown;
    shown.start();
    while (!form.window->windowHandle()->isExposed() && shown.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    PaintTimer timer(form.window, runs);

    std::vector<double> idle;
    {
        QEventLoop loop;
        timer.start([&](std::vector<double> s) {
            idle = std::move(s);
            loop.quit();
        });
        loop.exec();
    }

    // Typed into the reply box, which sends nothing.
    InputTimer typing(form.reply, runs);
    std::vector<double> idleInput;
    {
        QEventLoop loop;
        typing.start([&](std::vector<double> s) {
            idleInput = std::move(s);
            loop.quit();
        });
        loop.exec();
    }

    std::vector<double> waiting;
    std::vector<double> waitingInput;
    // Once the request is on its way to the board, which holds it.
    QObject::connect(
        form.window->requests(), &RequestQueue::started, form.window,
        [&] {
            QTimer::singleShot(0, form.window, [&] {
                server.waitForRequests(1, 5s);
                timer.start([&](std::vector<double> s) {
                    waiting = std::move(s);
                    typing.start([&](std::vector<double> s) {
                        waitingInput = std::move(s);
                        held.release();
                    });
                });
            });
        },
        Qt::SingleShotConnection);
    form.window->sendPath(QStringLiteral("/digital/5"));
    form.settle(60s);
    if (int(waiting.size()) != runs || int(waitingInput.size()) != runs
        || !form.reply->text().endsWith(u"/digital/5")) {
        std::fprintf(stderr, "bench_repaint: the wait did not paint and type %d times (%zu, %zu)\n", runs,
                     waiting.size(), waitingInput.size());
        return 1;
    }
    const Spread busy = spread(waiting);
    printRatio("repaint during a silent board's wait (" + std::to_string(runs) + " runs each)", busy, "an idle window",
               spread(idle), "ms", 0, 3);
    std::printf("repaint during a silent board's wait: median %.3f ms (target ≤ 20 ms)%s\n", busy.median,
                busy.median <= 20 ? "" : " MISSED");
    const Spread typed = spread(waitingInput);
    printRatio("key press during a silent board's wait (" + std::to_string(runs) + " runs each)", typed,
               "an idle window", spread(idleInput), "ms", 0, 3);
    std::printf("key press during a silent board's wait: median %.3f ms (target ≤ 16 ms)%s\n", typed.median,
                typed.median <= 16 ? "" : " MISSED");
    return 0;
}
