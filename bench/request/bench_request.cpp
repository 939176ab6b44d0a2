// One request, from the path to the reply in the reply box, through the real
// main window: once entering at the URL joiner, once from a click on a GPIO
// row's "<1" button. The joiner against a bare libcurl GET of the same URL
// from the same local server, made in a worker thread and handed back through
// the event loop into a line edit, as any window that does not wait on the
// network must; the click against the same button of a bare Qt window rebuilt
// from the real one's widget dump (same classes, places and texts, nothing
// else), whose click runs that bare GET into the bare reply box. They
// alternate, one of each per round.
//   bench_request [--runs N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/BareCurl.h"
#include "bench/common/Figures.h"
#include "bench/common/LocalServer.h"
#include "bench/startup/WidgetDump.h"
#include "tests/support/RunningWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// What a board answers to /digital/4/1.
const QByteArray kReply = R"({"message": "Pin D4 set to 1", "id": "1", "name": "aRest", "connected": true})";

double timeMs(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 500;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(20, std::atoi(argv[i + 1]));
    }
    dropProxyEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    LocalServer server(kReply);
    RunningWindow form;
    form.pointAt(server.port());
    QWidget *row = form.find<QWidget>(QStringLiteral("gpioRow4"));
    QPushButton *write1 = row ? row->findChild<QPushButton *>(QStringLiteral("write1")) : nullptr;
    if (!write1) {
        std::fprintf(stderr, "bench_request: no GPIO row for pin 4 with a \"<1\" button\n");
        return 1;
    }
    const std::string url = (server.baseUrl() + "/digital/4/1").toStdString();
    const QString reply = QString::fromLatin1(kReply);

    // The bare click: the same widgets in plain Qt, pressing the button at the
    // same place on the same stack of parents, which a press repaints.
    QList<const QWidget *> realWidgets;
    QList<QWidget *> bareWidgets;
    const QList<DumpedWidget> dump = WidgetDump::capture(form.window, &realWidgets);
    const std::unique_ptr<QWidget> bareWindow = WidgetDump::rebuild(dump, &bareWidgets);
    auto *bareButton = qobject_cast<QPushButton *>(bareWidgets.value(realWidgets.indexOf(write1)));
    auto *bareReply = qobject_cast<QLineEdit *>(bareWidgets.value(realWidgets.indexOf(form.reply)));
    if (!bareButton || !bareReply) {
        std::fprintf(stderr, "bench_request: the bare window lacks the button or the reply box\n");
        return 1;
    }
    QObject::connect(bareButton, &QPushButton::clicked, bareReply,
                     [&] { bareReply->setText(QString::fromStdString(bareCurlGet(url))); });
    bareWindow->show();

    int wrong = 0;
    auto viaJoiner = [&] {
        form.window->sendPath("/digital/4/1");
        form.settle();
    };
    auto viaClick = [&] {
        QTest::mouseClick(write1, Qt::LeftButton);
        form.settle();
    };
    auto viaCurl = [&] { wrong += bareCurlGet(url) != kReply.toStdString(); };
    QThread worker;
    QObject inWorker;
    QLineEdit threadedReply; // the reply shown, as the window's is
    inWorker.moveToThread(&worker);
    worker.start();
    auto viaThreadedCurl = [&] {
        QEventLoop loop;
        QMetaObject::invokeMethod(
            &inWorker,
            [&] {
                std::string body = bareCurlGet(url);
                QMetaObject::invokeMethod(
                    &loop,
                    [&, body = std::move(body)] {
                        wrong += body != kReply.toStdString();
                        threadedReply.setText(QString::fromStdString(body));
                        loop.quit();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        loop.exec();
    };
    auto bareClickRun = [&] {
        bareReply->clear();
        QApplication::processEvents();
        const double ms = timeMs([&] { QTest::mouseClick(bareButton, Qt::LeftButton); });
        wrong += bareReply->text() != reply;
        return ms;
    };
    // Each window run starts from an empty reply box, so every run is a real change.
    auto windowRun = [&](const std::function<void()> &f) {
        form.reply->clear();
        QApplication::processEvents();
        const double ms = timeMs(f);
        wrong += form.reply->text() != reply;
        return ms;
    };

    for (int i = 0; i < 20; ++i) { // warm-up
        windowRun(viaJoiner);
        windowRun(viaClick);
        viaCurl();
        viaThreadedCurl();
        bareClickRun();
    }
    if (wrong || form.url->text().toStdString() != url) {
        std::fprintf(stderr, "bench_request: the window did not get the reply\n");
        return 1;
    }

    std::vector<double> joiner, click, curl, threadedCurl, bareClick;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 5; ++k) {
            switch ((i + k) % 5) {
            case 0: joiner.push_back(windowRun(viaJoiner)); break;
            case 1: click.push_back(windowRun(viaClick)); break;
            case 2:
                QApplication::processEvents();
                curl.push_back(timeMs(viaCurl));
                break;
            case 3: bareClick.push_back(bareClickRun()); break;
            case 4:
                QApplication::processEvents();
                threadedCurl.push_back(timeMs(viaThreadedCurl));
                break;
            }
        }
    }
    worker.quit();
    worker.wait();
    if (wrong) {
        std::fprintf(stderr, "bench_request: %d runs did not see the reply\n", wrong);
        return 1;
    }
    const std::string tag = " (" + std::to_string(runs) + " runs each)";
    printRatio("request joiner" + tag, spread(joiner), "bare curl in a worker thread", spread(threadedCurl), "ms", 1.2,
               3);
    printRatio("request joiner" + tag, spread(joiner), "bare curl", spread(curl), "ms", 0, 3);
    printRatio("request click" + tag, spread(click), "bare Qt window click + bare curl", spread(bareClick), "ms", 1.0,
               3);
    printRatio("request click" + tag, spread(click), "bare curl", spread(curl), "ms", 0, 3);
    return 0;
}
