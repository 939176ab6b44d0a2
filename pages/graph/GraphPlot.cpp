/*
 * Draws the samples of a SampleStore as lines over a time axis. reset() builds a whole new chart
 * with one Line per name, each holding a single empty series; redraw() then fetches every line's
 * thinned runs from the store, sets both axes and copies the runs into series, asking addRun() for
 * more where a line has broken into more pieces. Lines and store values are matched by index
 * alone, so reset() has to get the same names in the same order as the store did. Both methods
 * finish by renewing the accessible description.
 */
#include "pages/graph/GraphPlot.h"

#include "pages/graph/SampleStore.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

// "1 отсчёт", "2 отсчёта", "5 отсчётов".
QString samplesText(int n)
{
    // The teens are tested before the last digit: 111 ends in 1 but has tens 11 and takes
    // "отсчётов", while 21 takes "отсчёт".
    const int tens = n % 100, units = n % 10;
    const char *word = (tens >= 11 && tens <= 14) || units == 0 || units >= 5 ? "отсчётов"
        : units == 1                                                          ? "отсчёт"
                                                                              : "отсчёта";
    return QString::number(n) + u' ' + QString::fromUtf8(word);
}

// "45 с", "2 мин", "3 ч 5 мин".
QString spanText(qint64 ms)
{
    // Each step rounds to the nearest unit before the limit is tested, so 59 600 ms becomes 60 s
    // and reads "1 мин", never "60 с"; 3570 s becomes 60 minutes and reads "1 ч".
    const qint64 seconds = (ms + 500) / 1000;
    if (seconds < 60)
        return QStringLiteral("%1 с").arg(seconds);
    const qint64 minutes = (seconds + 30) / 60;
    if (minutes < 60)
        return QStringLiteral("%1 мин").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1 ч").arg(minutes / 60);
    return QStringLiteral("%1 ч %2 мин").arg(minutes / 60).arg(minutes % 60);
}

} // namespace

GraphPlot::GraphPlot(QWidget *parent)
    : QChartView(parent)
{
    setRenderHint(QPainter::Antialiasing, false);
    // The chart and axis pointers have no initial values of their own; this sets them before
    // redraw() can use them.
    reset({});
}

// A chart of its own for every watch, made whole before the view takes it:
// Qt Charts 6.4 lays out no time axis for a chart that is in a view before
// its first series is attached.
void GraphPlot::reset(const QStringList &names)
{
    QChart *old = chart();
    m_chart = new QChart;
    m_time = new QDateTimeAxis(m_chart);
    m_values = new QValueAxis(m_chart);
    m_chart->setMargins(QMargins(2, 2, 2, 2));
    m_chart->setBackgroundRoundness(0);
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_chart->legend()->setFont(font());
    m_time->setFormat(QStringLiteral("hh:mm:ss"));
    m_time->setTickCount(4);
    m_time->setLabelsFont(font());
    m_values->setLabelsFont(font());
    m_chart->addAxis(m_time, Qt::AlignBottom);
    m_chart->addAxis(m_values, Qt::AlignLeft);
    m_lines.clear();
    for (const QString &name : names) {
        Line line {name, {}, {}};
        // Has to come before the colour is read: the theme colours a series when the chart takes
        // it, and later runs of the line copy that colour.
        addRun(line);
        line.colour = line.runs.front()->color(); // the chart theme's next colour
        m_lines.push_back(line);
    }
    // A placeholder minute up to now. The first redraw() replaces it, but the value range of 0 to
    // 1 stays until some number has arrived.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    m_time->setRange(QDateTime::fromMSecsSinceEpoch(now - 60'000), QDateTime::fromMSecsSinceEpoch(now));
    m_values->setRange(0, 1);
    setChart(m_chart);
    // The view lets the chart it held go, it does not delete it.
    delete old;
    setAccessibleDescription(names.isEmpty()
                                 ? QStringLiteral("ничего не наблюдается")
                                 : names.join(QStringLiteral(", ")) + QStringLiteral(": ") + samplesText(0));
}

// Adds one empty series to the line. The chart must have its axes by now, and must take the series
// before the axes are attached and before its legend marker can be found. The chart owns the
// series; line.runs only points at them, which is why reset() clears m_lines before it deletes the
// old chart.
QLineSeries *GraphPlot::addRun(Line &line)
{
    auto *series = new QLineSeries;
    series->setName(line.name);
    m_chart->addSeries(series);
    series->attachAxis(m_time);
    series->attachAxis(m_values);
    if (!line.runs.empty()) {
        series->setColor(line.colour);
        // The line is in the legend once, by its first run.
        for (QLegendMarker *marker : m_chart->legend()->markers(series))
            marker->setVisible(false);
    }
    line.runs.push_back(series);
    return series;
}

void GraphPlot::redraw(const SampleStore &store)
{
    const qint64 first = store.firstTime();
    // At least a second wide, so that an empty store (both times 0) or a single sample still gives
    // a range that is not zero.
    const qint64 last = std::max(store.lastTime(), first + 1000);
    const int width = std::max(1, int(m_chart->plotArea().width()));
    std::vector<SampleStore::Line> lines;
    double low = 0, high = 1;
    bool any = false;
    for (int v = 0; v < int(m_lines.size()) && v < store.valueCount(); ++v) {
        SampleStore::Line line;
        // Halves the columns, say 800, 400, 200, until few enough runs are left; wider columns
        // swallow short gaps. One column ends the search whatever the count.
        for (int columns = width;; columns /= 2) {
            line = store.decimated(v, first, last, columns);
            if (line.runs.size() <= kMaxRuns || columns <= 1)
                break;
        }
        if (line.any) {
            // The first line with numbers replaces the default 0 and 1, so that values around 50
            // are not plotted on an axis stretched down to zero.
            low = any ? std::min(low, line.low) : line.low;
            high = any ? std::max(high, line.high) : line.high;
            any = true;
        }
        lines.push_back(std::move(line));
    }
    // The axes first: the series then lay their points out once, in the new range.
    m_time->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    if (any) {
        // 5% of the range on each side. A flat line has no range and takes 5% of its value, but 1
        // at least: a constant 100 gives 95 to 105, a constant 0 gives -1 to 1.
        const double pad = high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(high) * 0.05);
        m_values->setRange(low - pad, high + pad);
    }
    for (size_t v = 0; v < lines.size(); ++v) {
        Line &line = m_lines[v];
        const QList<SampleStore::Run> &runs = lines[v].runs;
        while (line.runs.size() < size_t(runs.size()))
            addRun(line);
        // Series left over from an earlier redraw are emptied and kept for reuse, so their number
        // only grows until reset(). One already empty is not touched again.
        for (size_t r = 0; r < line.runs.size(); ++r) {
            if (r < size_t(runs.size()))
                line.runs[r]->replace(runs[qsizetype(r)]);
            else if (line.runs[r]->count() > 0)
                line.runs[r]->clear();
        }
    }
    describe(store);
}

void GraphPlot::describe(const SampleStore &store)
{
    QStringList names;
    int samples = 0;
    for (int v = 0; v < store.valueCount(); ++v) {
        names << store.name(v);
        // The fullest value's count, not the sum: three values of ten samples each are described
        // as ten.
        samples = std::max(samples, store.sampleCount(v));
    }
    const qint64 first = store.firstTime();
    QString text = names.join(QStringLiteral(", ")) + QStringLiteral(": ") + samplesText(samples);
    if (samples > 0)
        text += QStringLiteral(" за ") + spanText(store.lastTime() - first);
    setAccessibleDescription(text);
}
