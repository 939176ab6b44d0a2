#pragma once

#include "link/Cancel.h"
#include "link/HttpExchange.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QThreadPool>

#include <memory>
#include <optional>

// What an aREST board says of itself in its record, as it came.
struct BoardRecord {
    QString id;
    QString name;
    QString hardware;
};

// Looks for boards on the local network: every address of a few /24s gets
// one GET of "/" on a port or two, at most kAtOnce at a time, in worker
// threads of its own, outside the window's queue. A reply that reads as a
// board's record is found().
class BoardScan : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAtOnce = 64;

    struct Target {
        quint32 address = 0; // IPv4, host byte order
        quint16 port = 0;
        QString host() const;
        QString url() const;
    };
    struct Found {
        Target target;
        QDateTime seen; // when the reply came
        BoardRecord record;
        Http::Result result;
    };

    // A record: a JSON object with an "id" or a "name" and either a
    // "variables" object or "connected": true.
    static std::optional<BoardRecord> readRecord(const QByteArray &body);
    // The exchange's own limits as a scan has them: 300 ms to connect, 2 s in all.
    static Http::Options options();
    // Every host address of the /24 that holds `address`, on each of `ports`.
    static QList<Target> subnet(quint32 address, const QList<quint16> &ports);
    // The /24 around `host` (where it is an IPv4 address) and those of
    // `interfaces`, none twice, on port 80 and on `port`.
    static QList<Target> targets(const QString &host, const QString &port, const QList<quint32> &interfaces);

    explicit BoardScan(QObject *parent = nullptr);
    ~BoardScan() override;

    void start(const QList<Target> &targets);
    // Ends what runs at once; finished() follows when every worker is back.
    void stop();
    bool isRunning() const { return m_left > 0; }
    int total() const { return m_total; }
    int remaining() const { return m_left; }

signals:
    void found(const BoardScan::Found &board);
    // After each address answered or given up.
    void progress(int remaining, int total);
    void finished(bool stopped);

private:
    void take(int run, const Target &target, const Http::Result &result);

    std::shared_ptr<Cancel> m_cancel;
    int m_run = 0;
    int m_total = 0;
    int m_left = 0;
    bool m_stopped = false;
    QThreadPool m_pool;
};
