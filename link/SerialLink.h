#pragma once

#include "link/Cancel.h"
#include "link/Serial.h"

#include <QElapsedTimer>
#include <QObject>
#include <QQueue>

#include <functional>
#include <memory>
#include <optional>

class QSerialPort;
class QTimer;

// The port itself, in the thread that owns it: opened at the first command
// and kept open while the commands name the same port at the same rate, one
// command at a time. Everything here runs on that thread's event loop and
// nothing in it blocks, so a cancel or the thread's end is seen at once.
class SerialLink : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const Serial::Result &result)>;
    struct Job {
        QString port;
        qint32 baud = Serial::kDefaultBaud;
        QByteArray command; // written in one piece
        std::shared_ptr<Cancel> cancel;
        Done done; // in this thread
    };

    explicit SerialLink(const Serial::Options &options, QObject *parent = nullptr);
    ~SerialLink() override;

    // After any that runs.
    void send(Job job);
    // The port and rate the window names now (an empty port: none): any
    // other is closed as soon as no command needs it, so that another
    // program may have it.
    void keepOnly(const QString &port, qint32 baud);

private:
    enum class Step {
        Idle,
        Waking,   // opened: CR CR written, waiting for the record
        Settling, // discarding what comes until the line is quiet
        Reading,  // the command written, its line coming
    };

    void startNext();
    void open();
    void settle();
    void writeCommand();
    void arrived();
    void failed(quint64 opening);
    void end(Serial::Failure failure, const QString &why = {});
    void closePort();
    bool isKept() const;
    std::chrono::milliseconds quietTime() const;

    Serial::Options m_options;
    QSerialPort *m_port;
    QTimer *m_stall; // no byte for the stall limit
    QTimer *m_total; // the whole command
    QTimer *m_wait;  // the wake-up's limit, then the settling's
    QTimer *m_quiet; // the line has been quiet long enough
    QQueue<Job> m_jobs;
    std::optional<Job> m_job; // the one that runs
    std::unique_ptr<CancelHook> m_hook;
    quint64 m_jobNumber = 0;
    quint64 m_opening = 0; // counts openings, so that a late failure of a closed port is ignored
    Step m_step = Step::Idle;
    QByteArray m_line;
    QElapsedTimer m_clock;
    // The last line was read to its end: nothing of an old reply can still come.
    bool m_synced = true;
    QString m_openPort; // as the commands name it, which QSerialPort does not keep
    // What the window names: any other port is closed between commands.
    // Unset until it says: the port open is kept.
    std::optional<std::pair<QString, qint32>> m_kept;
};
