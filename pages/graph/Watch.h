#pragma once

#include "link/BoardRequest.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class SampleStore;

// Watching: rounds of one GET per watched value, in list order, each sent
// only once the one before it has ended, so that the queue holds at most one
// of ours and a user's click waits for that one alone. A round starts at the
// interval after the last one started, or as soon as that one ends if it took
// longer: a slow board slows the rounds, it never piles them up.
class Watch : public QObject
{
    Q_OBJECT
public:
    struct Item {
        QString name;  // as the table, the legend and the CSV say it
        QString path;  // what is sent
        QString field; // the reply's field that holds the value
    };

    Watch(SampleStore *store, QObject *parent = nullptr);

    void setSender(PathSender sender) { m_send = std::move(sender); }
    // Starts afresh: the store is emptied for `items`.
    void start(const QList<Item> &items, std::chrono::milliseconds interval);
    bool isRunning() const { return m_running; }

public slots:
    // Ends it now; what is in flight is taken back from the queue.
    void stop();

signals:
    // A value got a sample or a gap.
    void sampled(int value);
    void roundEnded();
    // The watching ended: stop(), or one of its requests was cancelled.
    void stopped();

private:
    void startRound();
    void sendNext();
    void take(BoardRequest *request);

    SampleStore *m_store;
    PathSender m_send;
    QList<Item> m_items;
    std::chrono::milliseconds m_interval {1000};
    QTimer m_nextRound;
    QElapsedTimer m_roundClock;
    QPointer<BoardRequest> m_inFlight;
    int m_next = 0;
    bool m_running = false;
};
