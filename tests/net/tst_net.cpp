/*
 * Checks the loopback listener, the wake pipe and the descriptor owner against real sockets and
 * pipes, with no event loop. Accepts are judged by the outcome they report and, where a limit or a
 * wake is to end them, by the time they took. A refused connection is told by errno and a closed
 * descriptor by fcntl(), so the kernel's word decides and not the wrappers' own.
 */
#include "net/Readiness.h"
#include "net/TcpListener.h"
#include "net/UniqueFd.h"
#include "net/WakePipe.h"

#include <QElapsedTimer>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <thread>

using namespace std::chrono_literals;
using Loopback = TcpListener::Loopback;
using Outcome = TcpListener::Accepted::Outcome;

namespace {

// F_GETFD changes nothing and fails once the number is closed; a number reused by a later open
// would count as open again.
bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

// The socket pieces the test server, the bench server and the simulator share.
class TestNet : public QObject
{
    Q_OBJECT

private slots:
    void listensOnLoopback_data();
    void listensOnLoopback();
    void refusesAPortInUse();
    void closedPortRefusesConnections();
    void acceptEndsAtItsLimit();
    void wakeEndsEveryWaitForGood();
    void fdOwnerClosesExactlyOnce();
};

void TestNet::listensOnLoopback_data()
{
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("IPv4") << int(Loopback::V4) << QByteArray("127.0.0.1:");
    QTest::newRow("IPv6") << int(Loopback::V6) << QByteArray("[::1]:");
}

void TestNet::listensOnLoopback()
{
    QFETCH(int, family);
    QFETCH(QByteArray, shown);

    TcpListener listener;
    try {
        listener = TcpListener::loopback(Loopback(family));
    } catch (const std::system_error &e) {
        // A machine may lack IPv6, so a failure there skips the row, while a failure on IPv4 fails
        // the test.
        if (Loopback(family) == Loopback::V6)
            QSKIP("no IPv6 loopback here");
        QFAIL(e.what());
    }
    QVERIFY(listener.port() != 0);
    QCOMPARE(QByteArray::fromStdString(listener.address()), shown + QByteArray::number(listener.port()));

    const UniqueFd client = TcpListener::connectLoopback(listener.port(), Loopback(family));
    QVERIFY(client.valid());
    auto taken = listener.accept(5s);
    QCOMPARE(taken.outcome, Outcome::Connection);
    QVERIFY(taken.fd.valid());
    // Taken blocking: the test server's handlers write whole replies with plain send().
    QCOMPARE(::fcntl(taken.fd.get(), F_GETFL) & O_NONBLOCK, 0);
    QVERIFY(::fcntl(taken.fd.get(), F_GETFD) & FD_CLOEXEC);
}

void TestNet::refusesAPortInUse()
{
    // The holder has to outlive the second open, or its port would be free again.
    const TcpListener holder = TcpListener::loopback();
    std::string error;
    const TcpListener second = TcpListener::open("127.0.0.1", holder.port(), error);
    QVERIFY(!second.valid());
    QVERIFY2(error.starts_with("cannot listen on 127.0.0.1 port " + std::to_string(holder.port()) + ": "),
             error.c_str());
}

void TestNet::closedPortRefusesConnections()
{
    const std::uint16_t port = TcpListener::closedPort();
    QVERIFY(port != 0);
    QVERIFY(!TcpListener::connectLoopback(port).valid());
    QCOMPARE(errno, ECONNREFUSED);
}

void TestNet::acceptEndsAtItsLimit()
{
    const TcpListener listener = TcpListener::loopback();
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(listener.accept(200ms).outcome, Outcome::TimedOut);
    // The lower bound allows the wait to end up to 10 ms short of its 200 by this timer; the upper
    // one is loose, for a busy machine.
    QVERIFY2(timer.elapsed() >= 190 && timer.elapsed() < 5000, QByteArray::number(timer.elapsed()));
    QCOMPARE(listener.accept(0ms).outcome, Outcome::TimedOut);
}

// Stopping a server wakes it once; every wait after that must end at once too.
void TestNet::wakeEndsEveryWaitForGood()
{
    const TcpListener listener = TcpListener::loopback();
    const WakePipe wake;
    QElapsedTimer timer;
    timer.start();
    std::thread waker([&] {
        std::this_thread::sleep_for(50ms);
        wake.wake();
    });
    const auto first = listener.accept(30s, wake.readFd());
    // Joined before the first check: a failing QCOMPARE returns, and destroying a joinable thread
    // ends the program.
    waker.join();
    QCOMPARE(first.outcome, Outcome::Woken);
    QVERIFY2(timer.elapsed() < 5000, QByteArray::number(timer.elapsed()));

    wake.wake();          // a second wake neither blocks nor changes anything
    const WakePipe quiet; // never written: only the wake can end a wait on it
    // If a wait used up the wake, a later one would run its 30 s and fail both the outcome and the
    // time check.
    timer.restart();
    QCOMPARE(listener.accept(30s, wake.readFd()).outcome, Outcome::Woken);
    QCOMPARE(waitFor(quiet.readFd(), POLLIN, 30s, wake.readFd()), Readiness::Woken);
    QVERIFY2(timer.elapsed() < 5000, QByteArray::number(timer.elapsed()));
}

void TestNet::fdOwnerClosesExactlyOnce()
{
    int ends[2];
    QCOMPARE(::pipe(ends), 0);
    const int raw = ends[0];
    {
        UniqueFd a(ends[0]);
        UniqueFd b(std::move(a));
        QVERIFY(!a.valid()); // NOLINT(bugprone-use-after-move,clang-analyzer-cplusplus.Move): moved-from, on purpose
        // Ownership goes from a to b and back, so at the closing brace a closes the number and the
        // emptied b must not.
        a = std::move(b);
        QCOMPARE(a.get(), raw);
        QVERIFY(isOpen(raw));
    }
    QVERIFY(!isOpen(raw));

    UniqueFd c(ends[1]);
    QCOMPARE(c.release(), ends[1]);
    c.reset();
    QVERIFY(isOpen(ends[1])); // released, so not closed
    // The temporary takes the released number over and closes it, so the pipe's second end is not
    // leaked.
    UniqueFd(ends[1]).reset();
    QVERIFY(!isOpen(ends[1]));
}

QTEST_APPLESS_MAIN(TestNet)
#include "tst_net.moc"
