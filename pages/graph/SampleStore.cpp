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
    m_values.clear();
    m_values.resize(std::min<qsizetype>(names.size(), kMaxValues));
    for (size_t i = 0; i < m_values.size(); ++i)
        m_values[i].name = names[qsizetype(i)];
}

void SampleStore::addNumber(int value, qint64 ms, double number)
{
    if (!std::isfinite(number))
        return addText(value, ms, QString::number(number));
    add(value, ms, number, true);
    m_values[value].latestText = QString::number(number, 'g', QLocale::FloatingPointShortest);
}

void SampleStore::addText(int value, qint64 ms, const QString &text)
{
    Value &v = m_values[value];
    v.texts.push_back({v.added, text});
    add(value, ms, kGap, true);
    v.latestText = text;
}

void SampleStore::addGap(int value, qint64 ms)
{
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
        const quint64 oldest = v.seqAt(0);
        const bool oldestIsText = !v.texts.empty() && v.texts.front().seq == oldest;
        if (oldestIsText)
            v.texts.pop_front();
        if (oldestIsText || !std::isnan(v.ring[v.head].number))
            --v.samples;
        v.ring[v.head] = {ms, number};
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
    const quint64 seq = seqAt(i);
    const auto it = std::lower_bound(texts.begin(), texts.end(), seq,
                                     [](const Text &t, quint64 s) { return t.seq < s; });
    return it != texts.end() && it->seq == seq ? &it->text : nullptr;
}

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

QList<SampleStore::Run> SampleStore::decimated(int value, qint64 from, qint64 to, int columns) const
{
    const Value &v = m_values[value];
    QList<Run> runs;
    Run run;
    columns = std::max(columns, 1);
    const double span = double(std::max<qint64>(to - from, 1));

    // The column's first, lowest, highest and last sample, as ring positions.
    size_t first = 0, low = 0, high = 0, last = 0;
    bool open = false;
    auto flush = [&] {
        if (!open)
            return;
        size_t picked[] = {first, low, high, last};
        std::sort(std::begin(picked), std::end(picked));
        const size_t *end = std::unique(std::begin(picked), std::end(picked));
        for (const size_t *p = picked; p != end; ++p)
            run.append(QPointF(double(v.at(*p).ms), v.at(*p).number));
        open = false;
    };
    auto breakRun = [&] {
        flush();
        if (!run.isEmpty())
            runs.append(std::exchange(run, {}));
    };

    int column = -1;
    bool broke = false; // the column holds a break already
    for (size_t i = v.lowerBound(from); i < v.size() && v.at(i).ms <= to; ++i) {
        const Sample &s = v.at(i);
        const int c = std::min(columns - 1, int(double(s.ms - from) * columns / span));
        if (c != column) {
            flush();
            column = c;
            broke = false;
        }
        if (std::isnan(s.number)) {
            // One break per column, so that the runs are no more than the
            // columns: what lies between two breaks of a column is less
            // than a column wide, and is left out.
            if (!broke)
                breakRun();
            open = false;
            broke = true;
            continue;
        }
        if (!open) {
            first = low = high = last = i;
            open = true;
            continue;
        }
        if (s.number < v.at(low).number)
            low = i;
        if (s.number > v.at(high).number)
            high = i;
        last = i;
    }
    breakRun();
    return runs;
}

bool SampleStore::range(qint64 from, qint64 to, double *low, double *high) const
{
    bool any = false;
    for (const Value &v : m_values) {
        for (size_t i = v.lowerBound(from); i < v.size() && v.at(i).ms <= to; ++i) {
            const double n = v.at(i).number;
            if (std::isnan(n))
                continue;
            *low = any ? std::min(*low, n) : n;
            *high = any ? std::max(*high, n) : n;
            any = true;
        }
    }
    return any;
}

namespace {

QByteArray csvField(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (!utf8.contains(',') && !utf8.contains('"') && !utf8.contains('\r') && !utf8.contains('\n'))
        return utf8;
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
        const qint64 quarter = ms / (15 * 60 * 1000);
        if (quarter != m_quarter) {
            m_quarter = quarter;
            m_offset = QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc();
        }
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::OffsetFromUTC, m_offset)
            .toString(Qt::ISODateWithMs)
            .toLatin1();
    }

private:
    qint64 m_quarter = -1;
    int m_offset = 0;
};

} // namespace

bool SampleStore::writeCsv(QIODevice *device) const
{
    QByteArray out = "time,name,value\r\n";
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
        if (out.size() >= 64 * 1024) {
            if (device->write(out) != out.size())
                return false;
            out.clear();
        }
    }
    return device->write(out) == out.size();
}
