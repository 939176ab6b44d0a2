#pragma once

#include "link/Cancel.h"
#include "link/IcmpEchoer.h"
#include "link/WorkerThread.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

// Whether a host answers one ICMP echo in time: the host's address looked
// up, one echo request sent, its reply awaited. In a thread of its own, so
// that the window goes on painting meanwhile.
class LinkProbe : public QObject
{
    Q_OBJECT
public:
    struct Settings {
        int payloadSize = 1;
        std::chrono::microseconds timeout = std::chrono::milliseconds(1);
        IcmpSockets sockets = IcmpSockets::Any;
    };

    // What became of one probe.
    struct Result {
        QString host;
        NameLookup::Outcome lookup = NameLookup::Outcome::NotFound;
        QString address;                                    // dotted, once looked up
        IcmpEchoer::Echo echo = IcmpEchoer::Echo::TimedOut; // once looked up
        std::chrono::microseconds elapsed {0};
        bool answered() const { return lookup == NameLookup::Outcome::Found && echo == IcmpEchoer::Echo::Answered; }
    };

    explicit LinkProbe(QObject *parent = nullptr);
    explicit LinkProbe(const Settings &settings, QObject *parent = nullptr);
    // Probes through `echoer` instead of this platform's own.
    LinkProbe(const Settings &settings, std::unique_ptr<IcmpEchoer> echoer, QObject *parent = nullptr);
    ~LinkProbe() override;

    using Done = std::function<void(const Result &result)>;

    // Probes `host` once, from scratch, after any probe that runs; `done`
    // follows on `receiver`'s thread, unless `receiver` is gone by then.
    // `cancel` ends a name lookup at once.
    void probe(const QString &host, std::shared_ptr<Cancel> cancel, QObject *receiver, Done done);

    // The probe itself, in the calling thread.
    static Result run(IcmpEchoer &echoer, const QString &host, const Settings &settings, Cancel *cancel = nullptr);

    // In words, for the log: "эхо пришло за 1 мс", "нет эха за 1 мс", "имя не найдено", ...
    static QString outcomeText(const Result &result, const Settings &settings);

private:
    Settings m_settings;
    std::unique_ptr<IcmpEchoer> m_echoer; // used in m_worker only
    WorkerThread m_worker;                // last, so that it ends first
};
