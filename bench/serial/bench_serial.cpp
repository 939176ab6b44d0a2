// One command and its reply on a serial line at 115200 baud, through the
// window's queue (RequestQueue::serial, its handle's finished()), against a
// bare QSerialPort that writes the same bytes and reads the line with
// waitForReadyRead and readLine in the calling thread. Each side has a board
// of its own, the port kept open, the sides alternating: once with the
// simulator's serial loop (which reads a byte a millisecond, as the library
// does), once with a board that answers at once, where only the two clients
// differ.
//   bench_serial [--runs N]
#include "bench/common/Figures.h"
#include "link/RequestQueue.h"
#include "tests/link/SerialBoards.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSerialPort>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const QString kPath = QStringLiteral("/digital/13/1");
const QByteArray kCommand = "/digital/13/1\r";
const QByteArray kReply = R"({"message": "Pin D13 set to 1", "id": "1", "name": "aRest", "connected": true})";

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Ours: queued, written in the port's thread, the line handed back.
double viaQueue(RequestQueue &queue, const QString &port, bool *ok)
{
    const auto start = Clock::now();
    BoardRequest *request = queue.serial(port, 115200, kPath);
    QEventLoop loop;
    QObject::connect(request, &BoardRequest::finished, &loop, [&] {
        *ok = *ok && request->body() == kReply;
        loop.quit();
    });
    loop.exec();
    return msSince(start);
}

// Bare: the same bytes out, the line in, nothing else.
double bare(QSerialPort &port, bool *ok)
{
    const auto start = Clock::now();
    port.write(kCommand);
    port.waitForBytesWritten(1000);
    while (!port.canReadLine() && port.waitForReadyRead(1000)) { }
    *ok = *ok && port.readLine() == kReply + "\r\n";
    return msSince(start);
}

bool compare(const char *name, const QString &ours, const QString &theirs, int runs, double target)
{
    RequestQueue queue;
    QSerialPort port(theirs);
    port.setBaudRate(115200);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "bench_serial: cannot open %s\n", qPrintable(theirs));
        return false;
    }
    bool ok = true;
    // The first command opens the port and wakes the board: not timed.
    viaQueue(queue, ours, &ok);
    std::vector<double> oursMs, bareMs;
    for (int i = 0; i < runs; ++i) {
        oursMs.push_back(viaQueue(queue, ours, &ok));
        bareMs.push_back(bare(port, &ok));
    }
    if (!ok) {
        std::fprintf(stderr, "bench_serial: %s: a reply was not the board's\n", name);
        return false;
    }
    printRatio(std::string(name) + " (" + std::to_string(runs) + " runs each)", spread(oursMs), "bare QSerialPort",
               spread(bareMs), "ms", target, 3);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 200;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(20, std::atoi(argv[i + 1]));
    }
    QCoreApplication app(argc, argv);

    SimulatedBoard ourBoard({"--serial"});
    SimulatedBoard bareBoard({"--serial"});
    const auto instant = [](const QByteArray &arrived) {
        return ScriptedBoard::Answer {arrived.startsWith('\r') ? ScriptedBoard::kRecord : kReply + "\r\n"};
    };
    ScriptedBoard ourInstant(instant);
    ScriptedBoard bareInstant(instant);
    if (!ourBoard.where.startsWith(u"/dev/") || !bareBoard.where.startsWith(u"/dev/") || ourInstant.path.isEmpty()
        || bareInstant.path.isEmpty()) {
        std::fprintf(stderr, "bench_serial: no pseudo-terminal for the boards\n");
        return 1;
    }
    const bool done = compare("serial command, simulator", ourBoard.where, bareBoard.where, runs, 1.2)
        && compare("serial command, board answering at once", ourInstant.path, bareInstant.path, runs * 5, 0);
    return done ? 0 : 1;
}
