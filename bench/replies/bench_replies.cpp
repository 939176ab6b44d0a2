// Large replies (1 MiB and 16 MiB): time from the request to the reply shown
// (its head in the reply box, painted), against a bare libcurl download of the
// same body into memory, alternating in this process; and the extra peak
// memory of one such request, each in a fresh child process of its own,
// against the same bare download.
// Hostile text: replies of a million characters without width, and a paste
// of 32,767 of them into the URL box: time to shown, then to a click into
// the box, the End key and a keystroke, each with the paint that follows.
//   bench_replies [--runs N]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include "bench/common/BareCurl.h"
#include "bench/common/Figures.h"
#include "bench/common/LocalServer.h"
#include "bench/common/ProcessStats.h"
#include "tests/support/RunningWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

constexpr qsizetype kMiB = qsizetype(1024) * 1024;

// Reply-like text, one line, no NUL: the box shows it all.
QByteArray makeBody(qsizetype size)
{
    const QByteArray unit = R"({"return_value": 1, "id": "1", "name": "aRest", "connected": true} )";
    QByteArray body;
    body.reserve(size);
    while (body.size() < size)
        body += unit;
    body.truncate(size);
    return body;
}

// What the reply box shows of a body of `size` ASCII bytes: all of it, or
// its head and "…", as many characters as the box holds.
qsizetype shownSize(qsizetype size)
{
    return std::min<qsizetype>(size, 32767);
}

double timeMs(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// In a child: one warm-up request to the small server, so that one-off set-up
// (libcurl's global state, the first connection) is not counted; then the
// peak is reset and one request to the big server is measured. Prints the
// growth of the peak RSS over the RSS just before, in KiB: up to the text in
// the box, then including the first paint that shows it.
int child(const char *side, quint16 smallPort, quint16 bigPort, qsizetype size)
{
    long growth = -1;
    long withPaint = -1;
    if (std::strcmp(side, "window") == 0) {
        RunningWindow form;
        form.pointAt(smallPort);
        form.window->sendPath("/");
        form.settle();
        RunningWindow::retype(form.portBox, QString::number(bigPort));
        QApplication::processEvents();
        ProcessStats::resetPeakRss();
        const long before = ProcessStats::rssKiB();
        form.window->sendPath("/");
        form.settle();
        growth = ProcessStats::peakRssKiB() - before;
        QApplication::processEvents(); // the paint that shows it
        withPaint = ProcessStats::peakRssKiB() - before;
        if (form.reply->text().size() != shownSize(size))
            return 1;
    } else if (std::strcmp(side, "plain") == 0) {
        QLineEdit box;
        box.show();
        const std::string base = "http://127.0.0.1:";
        box.setText(QString::fromStdString(bareCurlGet(base + std::to_string(smallPort) + "/")));
        QApplication::processEvents();
        ProcessStats::resetPeakRss();
        const long before = ProcessStats::rssKiB();
        box.setText(QString::fromStdString(bareCurlGet(base + std::to_string(bigPort) + "/")));
        growth = ProcessStats::peakRssKiB() - before;
        QApplication::processEvents();
        withPaint = ProcessStats::peakRssKiB() - before;
        if (box.text().isEmpty())
            return 1;
    } else {
        const std::string base = "http://127.0.0.1:";
        bareCurlGet(base + std::to_string(smallPort) + "/");
        ProcessStats::resetPeakRss();
        const long before = ProcessStats::rssKiB();
        const std::string body = bareCurlGet(base + std::to_string(bigPort) + "/");
        growth = withPaint = ProcessStats::peakRssKiB() - before;
        if (qsizetype(body.size()) != size)
            return 1;
    }
    std::printf("%ld %ld\n", growth, withPaint);
    return 0;
}

void timeReplies(qsizetype size, int runs)
{
    LocalServer server(makeBody(size));
    const std::string url = (server.baseUrl() + "/").toStdString();
    RunningWindow form;
    form.pointAt(server.port());

    // The plain way to show it: the same download, decoded whole, into a
    // bare line edit, which keeps what it holds.
    QWidget plainWindow;
    plainWindow.resize(480, 100);
    QLineEdit plainBox(&plainWindow);
    plainBox.setGeometry(10, 60, 460, 20);
    plainWindow.show();

    int wrong = 0;
    std::vector<double> window, curl, plain;
    auto windowRun = [&] {
        form.reply->clear();
        QApplication::processEvents();
        const double ms = timeMs([&] {
            form.window->sendPath("/");
            form.settle();
            QApplication::processEvents(); // the paint that shows it
        });
        wrong += form.reply->text().size() != shownSize(size);
        return ms;
    };
    auto plainRun = [&] {
        plainBox.clear();
        QApplication::processEvents();
        return timeMs([&] {
            plainBox.setText(QString::fromStdString(bareCurlGet(url)));
            QApplication::processEvents();
        });
    };
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            switch ((i + k) % 3) {
            case 0: window.push_back(windowRun()); break;
            case 1:
                form.reply->clear();
                QApplication::processEvents();
                curl.push_back(timeMs([&] { wrong += qsizetype(bareCurlGet(url).size()) != size; }));
                break;
            default: plain.push_back(plainRun());
            }
        }
    }
    if (wrong)
        std::fprintf(stderr, "bench_replies: %d runs got a wrong body\n", wrong);
    const std::string name
        = "replies " + std::to_string(size / kMiB) + " MiB time to shown (" + std::to_string(runs) + " runs each)";
    // The window shows what it got, so the yardstick does too: a download
    // alone paints nothing, and most of the time is the line edit's own.
    printRatio(name, spread(window), "bare curl into a bare line edit, painted", spread(plain), "ms", 1.5, 1);
    printRatio(name + ", for comparison", spread(window), "bare curl", spread(curl), "ms", 0, 1);
}

void measureMemory(qsizetype size, int runs)
{
    LocalServer small("{}");
    LocalServer big(makeBody(size));
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string ports[] = {std::to_string(small.port()), std::to_string(big.port()), std::to_string(size)};
    std::vector<double> window, windowPainted, curl, plainPainted;
    const char *const sides[] = {"window", "curl", "plain"};
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 3; ++k) {
            const char *side = sides[(i + k) % 3];
            const ChildRun run = runChild({self, "--child", side, ports[0], ports[1], ports[2]});
            if (run.exitCode != 0) {
                std::fprintf(stderr, "bench_replies: a %s child failed\n", side);
                return;
            }
            long growth = 0, withPaint = 0;
            std::sscanf(run.output.c_str(), "%ld %ld", &growth, &withPaint);
            if (side == sides[0]) {
                window.push_back(double(growth) / 1024.0);
                windowPainted.push_back(double(withPaint) / 1024.0);
            } else if (side == sides[1]) {
                curl.push_back(double(growth) / 1024.0);
            } else {
                plainPainted.push_back(double(withPaint) / 1024.0);
            }
        }
    }
    const double mib = double(size) / kMiB;
    const Spread w = spread(windowPainted), c = spread(curl);
    const double times = w.median / mib;
    // Against what showing any reply in a line edit takes, which for a small
    // reply is mostly the box's own, not the body; and, for comparison, in
    // multiples of the body.
    printRatio("replies " + std::to_string(size / kMiB) + " MiB extra peak memory, shown (" + std::to_string(runs)
                   + " processes each)",
               w, "bare curl into a bare line edit, painted", spread(plainPainted), "MiB", 1.0, 1);
    std::printf(
        "replies %lld MiB extra peak memory, shown, for comparison: %.2f × body vs bare curl %s = %.2f × body\n",
        qint64(size / kMiB), times, describe(c, "MiB", 1).c_str(), c.median / mib);
    const Spread u = spread(window);
    std::printf("replies %lld MiB extra peak memory up to the text in the box, before its paint, for comparison: %s = "
                "%.2f × body\n",
                qint64(size / kMiB), describe(u, "MiB", 1).c_str(), u.median / mib);
    std::fflush(stdout);
}

// One line per action: median, min and max in ms against an absolute bound.
void printBound(const std::string &name, const std::vector<double> &ms, double boundMs)
{
    const Spread s = spread(ms);
    std::printf("%s: %s (target ≤ %.0f ms)%s\n", name.c_str(), describe(s, "ms", 1).c_str(), boundMs,
                s.median <= boundMs ? "" : "  MISSED");
}

// Text without width: in a reply of a million characters, or pasted into the
// URL box (32,767 of them, all it holds). Each run starts from an empty box;
// every step is timed with the paint that follows it.
void timeHostileText(const char *what, char16_t character, bool asReply, int runs)
{
    const QString text(asReply ? 1'000'000 : 32767, QChar(character));
    LocalServer server(text.toUtf8());
    RunningWindow form;
    form.pointAt(server.port());
    QLineEdit *box = asReply ? form.reply : form.url;
    std::vector<double> shown, click, end, key;
    int wrong = 0;
    for (int i = 0; i < runs; ++i) {
        form.reply->clear();
        form.url->clear();
        QApplication::processEvents();
        shown.push_back(timeMs([&] {
            if (asReply) {
                form.window->sendPath("/");
                form.settle();
            } else {
                RunningWindow::paste(box, text);
            }
            QApplication::processEvents();
        }));
        wrong += box->text().size() != 32767;
        const int cursorAtEnd = box->cursorPosition();
        // At the left edge, which sends the cursor from the end to the start.
        click.push_back(timeMs([&] {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(3, box->height() / 2));
            QApplication::processEvents();
        }));
        wrong += box->cursorPosition() == cursorAtEnd;
        end.push_back(timeMs([&] {
            QTest::keyClick(box, Qt::Key_End);
            QApplication::processEvents();
        }));
        key.push_back(timeMs([&] {
            QTest::keyClick(box, Qt::Key_Backspace);
            QApplication::processEvents();
        }));
    }
    if (wrong)
        std::fprintf(stderr, "bench_replies: %d hostile runs showed a wrong text\n", wrong);
    const std::string name = std::string("hostile ") + what + " (" + std::to_string(runs) + " runs)";
    printBound(name + ", time to shown", shown, 500);
    printBound(name + ", then a click into the box", click, 500);
    printBound(name + ", then End", end, 500);
    printBound(name + ", then a keystroke (Backspace)", key, 500);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    dropProxyEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 6 && std::strcmp(argv[1], "--child") == 0)
        return child(argv[2], quint16(std::atoi(argv[3])), quint16(std::atoi(argv[4])), std::atoll(argv[5]));

    int runs = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(20, std::atoi(argv[i + 1]));
    }
    for (const qsizetype size : {1 * kMiB, 16 * kMiB}) {
        timeReplies(size, runs);
        measureMemory(size, runs);
    }
    const int hostileRuns = std::max(5, runs / 4);
    timeHostileText("reply of 1,000,000 combining marks (U+0301)", 0x301, true, hostileRuns);
    timeHostileText("reply of 1,000,000 zero-width spaces (U+200B)", 0x200B, true, hostileRuns);
    timeHostileText("paste of 32,767 combining marks into the URL box", 0x301, false, hostileRuns);
    return 0;
}
