/*
 * Keeps a bounded history for every watched value and gives it back thinned for drawing or in full
 * as CSV. Numbers, texts and gaps all pass through add() into the value's ring, where NaN marks
 * whatever is not a number; the texts themselves wait in a side queue, tied to their samples by
 * sequence number. Readers address samples by position, 0 being the oldest. The searches,
 * decimated() and the merge in writeCsv() depend on add() keeping each ring in time order. Value
 * indexes are not checked, so callers must stay below valueCount().
 */
#include "pages/graph/SampleStore.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

void SampleStore::reset(const QStringList &names)
{
    // Cleared before the resize, or values that keep their place would keep their old samples too.
    // Names past kMaxValues are dropped, so valueCount() can be less than the number of names
    // given.
    m_values.clear();
    m_values.resize(std::min<qsizetype>(names.size(), kMaxValues));
    for (size_t i = 0; i < m_values.size(); ++i)
        m_values[i].name = names[qsizetype(i)];
}

void SampleStore::addNumber(int value, qint64 ms, double number)
{
    // NaN in the ring means "not a number here" and an infinity would ruin the plot's range, so
    // both are kept as texts.
    if (!std::isfinite(number))
        return addText(value, ms, QString::number(number));
    add(value, ms, number, true);
    m_values[value].latestText = QString::number(number, 'g', QLocale::FloatingPointShortest);
}

void SampleStore::addText(int value, qint64 ms, const QString &text)
{
    Value &v = m_values[value];
    // Takes v.added before add() raises it, which is the sequence number the sample is about to
    // get. After add() the text would belong to the next sample.
    v.texts.push_back({v.added, text});
    add(value, ms, kGap, true);
    v.latestText = text;
}

void SampleStore::addGap(int value, qint64 ms)
{
    // Not counted, so the latest text and time stay those of the last real sample.
    add(value, ms, kGap, false);
}

void SampleStore::add(int value, qint64 ms, double number, bool counted)
{
    Value &v = m_values[value];
    // Times only go forward, so that a range is found by halving: a clock
    // set back holds the line at its last time.
    if (v.size() > 0)
        ms = std::max(ms, v.at(v.size() - 1).ms);
    if (v.size() < size_t(kCapacity)) {
        v.ring.push_back({ms, number});
    } else {
        // The ring is full and the oldest sample gives up its slot; its text and its share of the
        // count have to be settled before the slot is overwritten. With 100 003 samples added and
        // 100 000 kept, the oldest has number 3.
        const quint64 oldest = v.seqAt(0);
        // Texts are queued in sequence order, so the oldest sample's text can only be at the
        // front.
        const bool oldestIsText = !v.texts.empty() && v.texts.front().seq == oldest;
        if (oldestIsText)
            v.texts.pop_front();
        // A NaN without a text is a gap, which was never counted and so must not be taken off.
        if (oldestIsText || !std::isnan(v.ring[v.head].number))
            --v.samples;
        v.ring[v.head] = {ms, number};
        // The next slot is now the oldest, and the one just written becomes the last position.
        v.head = (v.head + 1) % v.ring.size();
    }
    ++v.added;
    if (counted) {
        ++v.samples;
        v.latestMs = ms;
    }
}

int SampleStore::totalSamples() const
{
    int total = 0;
    for (const Value &v : m_values)
        total += v.samples;
    return total;
}

QString SampleStore::latestText(int value) const
{
    return m_values[value].latestText;
}

qint64 SampleStore::firstTime() const
{
    qint64 first = 0;
    for (const Value &v : m_values) {
        if (v.size() > 0 && (first == 0 || v.at(0).ms < first))
            first = v.at(0).ms;
    }
    return first;
}

qint64 SampleStore::lastTime() const
{
    qint64 last = 0;
    for (const Value &v : m_values) {
        if (v.size() > 0)
            last = std::max(last, v.at(v.size() - 1).ms);
    }
    return last;
}

const QString *SampleStore::Value::textAt(size_t i) const
{
    // Texts are sorted by sequence number, so a binary search does. Null means that the sample is
    // a number or a gap.
    const quint64 seq = seqAt(i);
    const auto it
        = std::lower_bound(texts.begin(), texts.end(), seq, [](const Text &t, quint64 s) { return t.seq < s; });
    return it != texts.end() && it->seq == seq ? &it->text : nullptr;
}

// Position of the first sample at or after `ms`, the earliest of several with the same time;
// size() when there is none.
size_t SampleStore::Value::lowerBound(qint64 ms) const
{
    size_t low = 0, high = size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (at(mid).ms < ms)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

// One pass over the range: low and high collect the current column, flush() turns them into points
// of the current run, and breakRun() flushes and then closes the run.
SampleStore::Line SampleStore::decimated(int value, qint64 from, qint64 to, int columns) const
{
    const Value &v = m_values[value];
    Line line;
    Run run;
    // Columns and span are both at least 1, so no division below is by zero.
    columns = std::max(columns, 1);
    const double span = double(std::max<qint64>(to - from, 1));

    // The column's lowest and highest sample.
    Sample low {}, high {};
    bool open = false;
    auto flush = [&] {
        if (!open)
            return;
        // Points must go forward in time whichever extreme came first: a high of 9 at 10 ms and a
        // low of 2 at 30 ms give (10, 9), then (30, 2).
        const bool lowFirst = low.ms <= high.ms;
        run.append(QPointF(double((lowFirst ? low : high).ms), (lowFirst ? low : high).number));
        if (high.ms != low.ms)
            run.append(QPointF(double((lowFirst ? high : low).ms), (lowFirst ? high : low).number));
        line.low = line.any ? std::min(line.low, low.number) : low.number;
        line.high = line.any ? std::max(line.high, high.number) : high.number;
        line.any = true;
        open = false;
    };
    auto breakRun = [&] {
        flush();
        if (!run.isEmpty())
            line.runs.append(std::exchange(run, {}));
    };

    // Through the ring in place, from the first sample at or after `from`;
    // a sample past the column's end alone works out its column.
    const size_t n = v.size();
    size_t i = v.lowerBound(from);
    // `i` counts positions from the oldest sample, `at` is the same sample's slot in the ring;
    // they step together, and wrapping `at` by hand saves a division per sample.
    size_t at = n > 0 ? (v.head + i) % n : 0;
    const double columnMs = span / columns;
    // The lowest possible time, so that the first number is sure to work out its column.
    qint64 columnEnd = std::numeric_limits<qint64>::min();
    // With 0 here a gap before the first number looks wide enough to break the run, which does
    // nothing as breakRun() drops an empty one.
    qint64 lastNumber = 0;
    bool gapSince = false; // a gap or a text since the last number
    for (; i < n; ++i, at = at + 1 == n ? 0 : at + 1) {
        const Sample &s = v.ring[at];
        if (s.ms > to)
            break;
        if (std::isnan(s.number)) {
            gapSince = true;
            continue;
        }
        // A gap shows where it is a column wide at least: a narrower one
        // could not be seen, and would only cut the line into more series.
        if (gapSince && double(s.ms - lastNumber) > columnMs)
            breakRun();
        gapSince = false;
        lastNumber = s.ms;
        if (s.ms >= columnEnd) {
            flush();
            // For 1000 ms in 4 columns, a sample at 260 ms falls in column 1, whose end is 500, so
            // later ones up to 499 need one comparison only. A sample exactly at `to` would work
            // out as column 4 and is held in the last, which has no end.
            const int column = std::min(columns - 1, int(double(s.ms - from) * columns / span));
            columnEnd = column == columns - 1 ? std::numeric_limits<qint64>::max()
                                              : from + qint64(std::ceil(double(column + 1) * columnMs));
        }
        if (!open) {
            low = high = s;
            open = true;
            continue;
        }
        // Strict comparisons keep the earliest of equal samples.
        if (s.number < low.number)
            low = s;
        if (s.number > high.number)
            high = s;
    }
    // The last column and run are still open here; nothing else would write them out.
    breakRun();
    return line;
}

namespace {

QByteArray csvField(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\r') && !utf8.contains('\n'))
        return utf8;
    // Inner quotes are doubled before the outer ones are added, or those would be doubled too: a"b
    // becomes "a""b".
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
}

// The local offset is looked up again only when the time moves to another
// quarter hour, the finest step of any time zone's offset changes.
class IsoTime
{
public:
    QByteArray text(qint64 ms)
    {
        const qint64 quarter = ms / (qint64(15) * 60 * 1000);
        // writeCsv() asks in time order, so a quarter hour once left does not come back and one
        // remembered offset is enough.
        if (quarter != m_quarter) {
            m_quarter = quarter;
            m_offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
        }
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, m_offset).toString(Qt::ISODateWithMs).toLatin1();
    }

private:
    qint64 m_quarter = -1;
    int m_offset = 0;
};

} // namespace

bool SampleStore::writeCsv(QIODevice *device) const
{
    QByteArray out = "time,name,value\r\n";
    // One cursor per value: the rings are each in time order already, so they are merged rather
    // than sorted.
    std::vector<size_t> next(m_values.size(), 0);
    std::vector<QByteArray> names;
    for (const Value &v : m_values)
        names.push_back(csvField(v.name));
    IsoTime iso;
    for (;;) {
        // The earliest sample not yet written; on a tie, the value first in the list.
        int pick = -1;
        for (int i = 0; i < int(m_values.size()); ++i) {
            if (next[i] < m_values[i].size()
                && (pick < 0 || m_values[i].at(next[i]).ms < m_values[pick].at(next[pick]).ms))
                pick = i;
        }
        if (pick < 0)
            break;
        const Value &v = m_values[pick];
        // The cursor moves on before the sample is looked at; otherwise the `continue` for a gap
        // would pick the same gap forever.
        const size_t i = next[pick]++;
        const Sample &s = v.at(i);
        QByteArray value;
        if (!std::isnan(s.number))
            value = QByteArray::number(s.number, 'g', QLocale::FloatingPointShortest);
        else if (const QString *text = v.textAt(i))
            value = csvField(*text);
        else
            continue; // a gap
        out += iso.text(s.ms) + ',' + names[pick] + ',' + value + "\r\n";
        // Written in pieces of about 64 KiB to keep memory small. A short write counts as failure,
        // and what went out before it stays on the device.
        if (out.size() >= qsizetype(64) * 1024) {
            if (device->write(out) != out.size())
                return false;
            out.clear();
        }
    }
    return device->write(out) == out.size();
}
