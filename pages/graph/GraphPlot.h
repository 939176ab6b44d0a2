#pragma once

#include <QChartView>

#include <vector>

class QDateTimeAxis;
class QLineSeries;
class QValueAxis;
class SampleStore;

// The plot of the "График" page: one line per watched value against the
// time of day, over every sample kept. Each redraw hands the series two
// points per pixel column (the column's lowest and highest), so that its
// cost stays that of the plot's width, however many samples there are. A line series has no gaps: a line is drawn as
// one series per run between gaps, all in the line's colour, the first of them in the legend.
class GraphPlot : public QChartView
{
    Q_OBJECT
public:
    // Runs of one line drawn at most; past that, columns are widened until
    // the runs fit (a run ends only where a column or more has no number).
    static constexpr int kMaxRuns = 64;

    explicit GraphPlot(QWidget *parent = nullptr);

    void reset(const QStringList &names);
    void redraw(const SampleStore &store);

private:
    struct Line {
        QString name;
        QColor colour;
        std::vector<QLineSeries *> runs;
    };
    QLineSeries *addRun(Line &line);
    void describe(const SampleStore &store);

    QChart *m_chart;
    QDateTimeAxis *m_time;
    QValueAxis *m_values;
    std::vector<Line> m_lines;
};
