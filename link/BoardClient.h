#pragma once

#include "link/HttpExchange.h"
#include "link/WorkerThread.h"

#include <QObject>

// Runs the HTTP GETs of the window, one at a time, in a thread of its own,
// so that the window goes on painting while a board is slow.
class BoardClient : public QObject
{
    Q_OBJECT
public:
    explicit BoardClient(const Http::Options &options = {}, QObject *parent = nullptr);
    ~BoardClient() override;

    // Starts a GET of `url`; finished() follows. A GET asked for while one
    // runs starts once that one has ended.
    void get(const QString &url);
    // Makes the running GET and every later one end at once without a reply:
    // for when the program ends.
    void cancel();

    const Http::Options &options() const { return m_options; }

signals:
    // On this object's thread, once per get().
    void finished(const QString &url, const Http::Result &result);

private:
    Http::Options m_options;
    Http::Cancel m_cancel;
    WorkerThread m_worker; // last, so that it ends first
};
