#pragma once

#include "link/BoardRequest.h"
#include "pages/graph/SampleStore.h"

#include <QGroupBox>
#include <QStringList>
#include <QTimer>

class GraphPlot;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class Watch;

// The "График" page: watches the board's variables, the GPIO rows' pins and
// the analog input over time, through the window's one queue, and shows
// them as a table of the latest values and a plot; saves what it keeps as CSV.
class GraphPage : public QGroupBox
{
    Q_OBJECT
public:
    // `send` is how the page asks for a path: the window's queue.
    GraphPage(PathSender send, QWidget *parent = nullptr);
    // Made the first time it is shown, as the other pages that read replies.
    void setVisible(bool visible) override;

    const SampleStore &store() const { return m_store; }

public slots:
    // Ends the watching at once: the window calls it when the board changes.
    void stopWatching();
    // Every exchange of the window: the record "/" ("Обновить", "Тест")
    // gives the variables that may be watched.
    void takeExchange(const QString &path, int status, const QByteArray &body);

private:
    void build();
    void fillChoices();
    void limitChoices();
    void start();
    void showState();
    void showSample(int value);
    void save();

    SampleStore m_store;
    Watch *m_watch;
    QTimer m_redraw;
    QStringList m_variables;

    // Made by build(), in reading order.
    QListWidget *m_choices = nullptr;
    QDoubleSpinBox *m_interval = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_saved = nullptr;
    QTableWidget *m_latest = nullptr;
    GraphPlot *m_plot = nullptr;
};
