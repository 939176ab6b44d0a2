#pragma once

// Boards on a serial line for the tests: the simulator on its
// pseudo-terminal, and a scripted one whose line the test holds. POSIX only.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#ifndef KORVANE_BOARD_EXE
#error "KORVANE_BOARD_EXE names the simulator executable (set in tests/CMakeLists.txt)"
#endif

// The simulator in a process of its own, told `args`; its first line says
// where it is, the rest is its log.
class SimulatedBoard
{
public:
    explicit SimulatedBoard(const QStringList &args)
    {
        m_process.start(QStringLiteral(KORVANE_BOARD_EXE), args);
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) { }
        const QByteArray first = m_process.readLine().trimmed();
        where = first.startsWith("Listening on ") ? QString::fromLatin1(first.mid(13)) : QString();
    }
    ~SimulatedBoard() { kill(); }
    // The cable pulled: the board's end of the line goes with it.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    QByteArray log()
    {
        m_log += m_process.readAllStandardOutput();
        return m_log;
    }
    quint16 port() const { return quint16(where.mid(where.lastIndexOf(u':') + 1).toUInt()); }

    QString where; // "/dev/pts/N", or "127.0.0.1:PORT"

private:
    QProcess m_process;
    QByteArray m_log;
};

// A board the test scripts, on a pseudo-terminal whose other end the client
// opens: each piece that arrives is handed to the script, in the board's
// own thread, and what it answers is written back as it says.
class ScriptedBoard
{
public:
    struct Answer {
        QByteArray bytes;
        int piece = 0;                       // written this many bytes at a time; 0: at once
        std::chrono::milliseconds gap {0};   // between pieces
        bool hangUp = false;                 // then, after one more gap, the line goes, as a cable pulled
        std::chrono::milliseconds delay {0}; // before the first piece
    };
    using Script = std::function<Answer(const QByteArray &arrived)>;

    // Answers nothing.
    static Answer silent(const QByteArray &) { return {}; }
    // The record for CR alone (a client waking the board), nothing else.
    static Answer recordOnly(const QByteArray &arrived)
    {
        return arrived.startsWith('\r') ? Answer {kRecord} : Answer {};
    }
    static inline const QByteArray kRecord = R"({"variables": {}, "id": "1", "name": "aRest", "connected": true})"
                                             "\r\n";

    explicit ScriptedBoard(Script script)
        : m_script(std::move(script))
    {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) < 0 || ::unlockpt(m_master) < 0)
            return;
        path = QString::fromLatin1(::ptsname(m_master));
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        // Raw, as a board's port is; the client sets its own end so too.
        termios mode {};
        if (::tcgetattr(m_master, &mode) == 0) {
            ::cfmakeraw(&mode);
            ::tcsetattr(m_master, TCSANOW, &mode);
        }
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedBoard()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_master >= 0)
            ::close(m_master);
    }
    ScriptedBoard(const ScriptedBoard &) = delete;
    ScriptedBoard &operator=(const ScriptedBoard &) = delete;

    // Each piece as it arrived, in one read.
    QList<QByteArray> arrived() const
    {
        const std::lock_guard lock(m_mutex);
        return m_arrived;
    }

    QString path; // "/dev/pts/N"

private:
    void run()
    {
        while (!m_stop) {
            pollfd p {m_master, POLLIN, 0};
            if (::poll(&p, 1, 10) != 1)
                continue;
            if (!(p.revents & POLLIN)) {
                // No client has the line open: it reads as hung up.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            char chunk[65536];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n <= 0)
                continue;
            const QByteArray piece(chunk, n);
            {
                const std::lock_guard lock(m_mutex);
                m_arrived << piece;
            }
            const Answer answer = m_script(piece);
            write(answer);
            if (answer.hangUp) {
                std::this_thread::sleep_for(answer.gap);
                break;
            }
        }
        ::close(m_master);
        m_master = -1;
    }
    void write(const Answer &answer)
    {
        std::this_thread::sleep_for(answer.delay);
        const qsizetype step = answer.piece > 0 ? answer.piece : answer.bytes.size();
        for (qsizetype at = 0; at < answer.bytes.size() && !m_stop;) {
            const qsizetype end = std::min(answer.bytes.size(), at + step);
            while (at < end && !m_stop) {
                pollfd p {m_master, POLLOUT, 0};
                if (::poll(&p, 1, 10) != 1)
                    continue;
                const ssize_t n = ::write(m_master, answer.bytes.constData() + at, size_t(end - at));
                if (n > 0)
                    at += n;
            }
            if (answer.gap.count() > 0 && at < answer.bytes.size())
                std::this_thread::sleep_for(answer.gap);
        }
    }

    Script m_script;
    int m_master = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_arrived;
};
