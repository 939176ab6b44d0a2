#pragma once

#include "link/Cancel.h"
#include "link/Serial.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>

class SerialLink;

// Commands to a board on a serial port, one after another, in a thread of
// its own that owns the port and runs an event loop: QSerialPort is
// asynchronous, and a cancel ends a command there at once.
class SerialClient : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const Serial::Result &result)>;

    explicit SerialClient(const Serial::Options &options = {}, QObject *parent = nullptr);
    ~SerialClient() override;

    // Writes `command` to `port` at `baud`, after any that runs, and reads
    // its line; `done` follows on `receiver`'s thread, unless `receiver` is
    // gone by then. `cancel` ends it at once from any thread.
    void send(const QString &port, qint32 baud, const QByteArray &command, std::shared_ptr<Cancel> cancel,
              QObject *receiver, Done done);
    // The port the window names now (empty: none); any other is closed
    // once no command needs it.
    void keepOnly(const QString &port, qint32 baud);

    const Serial::Options &options() const { return m_options; }

private:
    void start();

    Serial::Options m_options;
    QThread m_thread;
    SerialLink *m_link; // lives in m_thread, and is deleted there
};
