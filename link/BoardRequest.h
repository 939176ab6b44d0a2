#pragma once

#include "link/HttpExchange.h"
#include "link/LinkProbe.h"
#include "link/Serial.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// One request in the window's queue, as whoever asked for it holds it, in
// the way of QNetworkReply: it goes out in its turn (started()), and
// finished() says how it ended. The queue deletes it later, once it has
// finished; a holder that keeps it longer uses a QPointer.
class BoardRequest : public QObject
{
    Q_OBJECT
public:
    enum class Kind {
        Get,    // one GET of url()
        Probe,  // "Тест": one echo to host()
        Serial, // one command, path() and CR, on the serial port port()
    };

    BoardRequest(Kind kind, const QString &target, const QString &path, QObject *parent = nullptr);
    // A command on a serial port.
    BoardRequest(const QString &port, qint32 baud, const QString &path, QObject *parent = nullptr);
    ~BoardRequest() override;

    Kind kind() const { return m_kind; }
    // Get: the URL as it goes out. Serial: "serial:PORT PATH", as the URL
    // box and the log show it. Probe: empty.
    QString url() const;
    // Probe: the host box's text. Get: empty.
    QString host() const { return m_kind == Kind::Probe ? m_target : QString(); }
    // The aREST path asked for; null for a GET of the URL box's own text.
    // Serial: the path written, empty for the lone CR that asks for the record.
    QString path() const { return m_path; }
    // Get: "host:port" of the URL, which tells one board from another;
    // empty for a URL that names none. Serial: the port.
    QString board() const;
    // Serial: the port, as the host box named it, and its rate.
    QString port() const { return m_kind == Kind::Serial ? m_target : QString(); }
    qint32 baud() const { return m_baud; }

    bool isStarted() const { return m_started; }
    bool isFinished() const { return m_finished; }
    // Ended by stop() or abort(), or dropped from the queue before it went out.
    bool isCancelled() const;
    // A reply came (Get) / the echo came in time (Probe) / the line came (Serial).
    bool answered() const;

    // Get, once finished: what the exchange came to.
    const Http::Result &httpResult() const { return m_http; }
    // Serial, once finished.
    const Serial::Result &serialResult() const { return m_serial; }
    // Get: the reply's body. Serial: its line, without CR LF.
    QByteArray body() const { return m_kind == Kind::Serial ? m_serial.reply : m_http.body; }
    // Probe, once finished.
    const LinkProbe::Result &probeResult() const { return m_probe; }

    // Ends it now without a reply, queued or running; finished() follows at once.
    void abort();

    // For the queue.
    Cancel *cancelToken() const { return m_cancel.get(); }
    std::shared_ptr<Cancel> sharedCancel() const { return m_cancel; }
    void markStarted();
    void finish(const Http::Result &result);
    void finish(const LinkProbe::Result &result);
    void finish(const Serial::Result &result);

signals:
    void started();
    void finished();
    // abort() was called: the queue takes it out, or ends it if it runs.
    void abortRequested();

private:
    Kind m_kind;
    QString m_target;
    QString m_path;
    qint32 m_baud = 0;
    bool m_started = false;
    bool m_finished = false;
    Http::Result m_http;
    LinkProbe::Result m_probe;
    Serial::Result m_serial;
    std::shared_ptr<Cancel> m_cancel;
};

// How a page that reads the board's answers sends a path: it goes out in
// its turn, as the window's base URL followed by the path, and the handle
// returned says what came of it.
using PathSender = std::function<BoardRequest *(const QString &path)>;
