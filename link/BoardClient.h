#pragma once

#include "link/HttpExchange.h"
#include "link/WorkerThread.h"

#include <QObject>

#include <functional>
#include <memory>

// Runs HTTP GETs one after another in a thread of its own, so that the
// window goes on painting and taking input while a board is slow.
class BoardClient : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const Http::Result &result)>;

    explicit BoardClient(const Http::Options &options = {}, QObject *parent = nullptr);
    ~BoardClient() override;

    // Starts a GET of `url` after any that runs; `done` follows on
    // `receiver`'s thread, unless `receiver` is gone by then. `cancel` ends
    // it at once from any thread.
    void get(const QString &url, std::shared_ptr<Cancel> cancel, QObject *receiver, Done done);

    const Http::Options &options() const { return m_options; }

private:
    Http::Options m_options;
    WorkerThread m_worker; // last, so that it ends first
};
