#pragma once

#include "link/BoardRequest.h"

#include <QObject>
#include <QPointer>
#include <QQueue>

class BoardClient;
class LinkProbe;
class SerialClient;

// The window's one queue: every request of the window and its pages, first
// in first out, one on the wire at a time. Nothing here waits; each request
// is a handle whose finished() carries its end.
class RequestQueue : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        Http::Options http;
        LinkProbe::Settings probe;
        Serial::Options serial;
    };

    explicit RequestQueue(const Settings &settings = {}, QObject *parent = nullptr);
    ~RequestQueue() override;

    // A GET of `url`, after every request queued before it. `path` is the
    // aREST path it was made of, null for the URL box's own text.
    BoardRequest *get(const QString &url, const QString &path = {});
    // The same, ahead of everything queued: for the GET "Тест" makes once
    // its echo came, which belongs to the same action.
    BoardRequest *getNext(const QString &url, const QString &path);
    // One echo to `host`, in its turn.
    BoardRequest *probe(const QString &host);
    // `path` and CR written to the serial port `port` at `baud`, in its
    // turn, and the line that comes back; an empty path writes CR alone.
    BoardRequest *serial(const QString &port, qint32 baud, const QString &path);
    // The serial port the window names now (empty: none): any other that
    // is open is closed once no command needs it.
    void keepSerial(const QString &port, qint32 baud);

    // Ends the running request and drops every queued one; each finishes
    // cancelled, in the order they were asked for.
    void stop();

    BoardRequest *running() const { return m_running; }
    // Queued behind the running one.
    int waiting() const { return int(m_queue.size()); }
    bool isIdle() const { return !m_running && m_queue.isEmpty(); }

    const Settings &settings() const { return m_settings; }

signals:
    // For every request, whoever asked for it: it goes out now.
    void started(BoardRequest *request);
    // For every request: it has ended (its own finished() came first).
    void finished(BoardRequest *request);
    // The number of requests waiting behind the running one changed.
    void waitingChanged(int waiting);

private:
    BoardRequest *enqueue(BoardRequest *request, bool first);
    void startNext();
    void end(BoardRequest *request);
    void takeOut(BoardRequest *request);

    Settings m_settings;
    BoardClient *m_client;
    LinkProbe *m_probe;
    SerialClient *m_serial;
    QQueue<QPointer<BoardRequest>> m_queue;
    QPointer<BoardRequest> m_running;
};
