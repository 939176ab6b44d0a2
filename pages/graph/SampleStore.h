#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <deque>
#include <limits>
#include <vector>

class QIODevice;

// What the "График" page keeps of each watched value: its last kCapacity
// samples (a value that is not a number counts, with its text; a gap, a
// round that got no value, is kept too so that the line breaks there), the
// oldest let go first. Times are milliseconds since the epoch.
class SampleStore
{
public:
    static constexpr int kCapacity = 100'000;
    static constexpr int kMaxValues = 16;

    // One run of a line: the points between two gaps or non-numbers.
    using Run = QList<QPointF>;
    struct Line {
        QList<Run> runs;
        double low = 0, high = 0; // of the numbers drawn, if `any`
        bool any = false;
    };

    void reset(const QStringList &names);
    int valueCount() const { return int(m_values.size()); }
    QString name(int value) const { return m_values[value].name; }

    void addNumber(int value, qint64 ms, double number);
    void addText(int value, qint64 ms, const QString &text);
    void addGap(int value, qint64 ms);

    // Samples kept, gaps not counted.
    int sampleCount(int value) const { return m_values[value].samples; }
    int totalSamples() const;
    // The latest sample's text and time; empty and 0 before the first.
    QString latestText(int value) const;
    qint64 latestTime(int value) const { return m_values[value].latestMs; }
    // The first and last time of any sample or gap kept; 0 when none.
    qint64 firstTime() const;
    qint64 lastTime() const;

    // The value's line over [from, to], cut into `columns` columns of equal
    // time: in each, its lowest and its highest point, in time order, so
    // that a line costs its width, however many samples it has. Gaps and
    // non-numbers break the run where they leave a column or more without
    // a number.
    Line decimated(int value, qint64 from, qint64 to, int columns) const;

    // "time,name,value" and every kept sample, gaps left out, in time order,
    // RFC 4180: CRLF line ends, a field with a comma, quote or line break
    // quoted. Times in ISO 8601 with milliseconds and the local offset
    // ("Z" where that is UTC).
    bool writeCsv(QIODevice *device) const;

private:
    static constexpr double kGap = std::numeric_limits<double>::quiet_NaN();
    struct Sample {
        qint64 ms;
        double number; // NaN: a gap, or a text if `texts` holds its sequence number
    };
    struct Text {
        quint64 seq;
        QString text;
    };
    // A ring of Samples, and the texts of those that are not numbers.
    struct Value {
        QString name;
        std::vector<Sample> ring;
        size_t head = 0;   // index of the oldest once the ring is full
        quint64 added = 0; // sequence number of the next sample
        std::deque<Text> texts;
        int samples = 0;
        qint64 latestMs = 0;
        QString latestText;

        size_t size() const { return ring.size(); }
        const Sample &at(size_t i) const { return ring[(head + i) % ring.size()]; }
        quint64 seqAt(size_t i) const { return added - ring.size() + i; }
        const QString *textAt(size_t i) const;
        size_t lowerBound(qint64 ms) const;
    };

    void add(int value, qint64 ms, double number, bool counted);

    std::vector<Value> m_values;
};
