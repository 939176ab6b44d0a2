/*
 * Lets the user check values to watch, runs a Watch over them and shows the samples it puts in the
 * shared store. Replies to the root path supply the variable names, even before the page's widgets
 * exist; build() makes those on first show. While a watch runs, each sample updates its table row
 * at once, whereas the plot is redrawn through a timer. showState() keeps the buttons and inputs
 * in step with whether the watch is running and whether something is checked.
 */
#include "pages/graph/GraphPage.h"

#include "arest/Arest.h"
#include "arest/PathTemplate.h"
#include "pages/commands/CommandsPage.h"
#include "pages/graph/GraphPlot.h"
#include "pages/graph/Watch.h"
#include "widgets/Controls.h"

#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSignalBlocker>
#include <QTableWidget>

#include <cmath>

namespace {

// Each list item carries the path to ask for and the reply field that holds its value, so start()
// needs no lookup by name.
constexpr int kPathRole = Qt::UserRole;
constexpr int kFieldRole = Qt::UserRole + 1;
constexpr char kReturnValue[] = "return_value";
// The analog input, read: "/analog/0" as the board takes it.
constexpr char kAnalogInput[] = "/analog/0";
// The plot is drawn again at most this often while samples come.
constexpr int kRedrawMs = 200;

QLabel *addCaption(QWidget *parent, const QRect &geometry, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setBuddy(buddy);
    return label;
}

QListWidgetItem *addChoice(QListWidget *list, const QString &name, const QString &path, const QString &field,
                           bool checked)
{
    // Giving the list to the constructor also appends the item, so the order of calls is the order
    // shown.
    auto *item = new QListWidgetItem(name, list);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    item->setData(kPathRole, path);
    item->setData(kFieldRole, field);
    item->setToolTip(path);
    return item;
}

} // namespace

// The watch gets the address of m_store, which is declared before it in the class and so is
// already constructed here.
GraphPage::GraphPage(PathSender send, QWidget *parent)
    : QGroupBox(QStringLiteral("График"), parent)
    , m_watch(new Watch(&m_store, this))
{
    m_watch->setSender(std::move(send));
    setObjectName(QStringLiteral("graphPage"));
    setGeometry(15, 125, 450, 445);
    // A single shot that showSample() starts when needed: with samples every 50 ms the plot is
    // drawn about once per 200 ms, and with none the timer rests.
    m_redraw.setSingleShot(true);
    m_redraw.setInterval(kRedrawMs);
    connect(&m_redraw, &QTimer::timeout, this, [this] {
        if (m_plot)
            m_plot->redraw(m_store);
    });
    connect(m_watch, &Watch::sampled, this, &GraphPage::showSample);
    // The pending redraw is dropped and the plot drawn at once, so the last samples show without
    // the delay. showState() then frees the inputs again.
    connect(m_watch, &Watch::stopped, this, [this] {
        m_redraw.stop();
        if (m_plot)
            m_plot->redraw(m_store);
        showState();
    });
}

void GraphPage::setVisible(bool visible)
{
    // A null m_choices means build() has not run. Building comes before the base call because
    // children made while the parent is hidden appear along with it; Qt does not show ones added
    // to a visible parent by itself.
    if (visible && !m_choices)
        build();
    QGroupBox::setVisible(visible);
}

void GraphPage::build()
{
    m_choices = new QListWidget(this);
    m_choices->setObjectName(QStringLiteral("watchChoices"));
    m_choices->setAccessibleName(QStringLiteral("Что наблюдать"));
    m_choices->setGeometry(10, 40, 150, 150);
    addCaption(this, {10, 22, 150, 16}, QStringLiteral("Что наблюдать"), m_choices);

    m_interval = new QDoubleSpinBox(this);
    m_interval->setObjectName(QStringLiteral("watchInterval"));
    m_interval->setAccessibleName(QStringLiteral("Интервал"));
    m_interval->setGeometry(170, 40, 70, 20);
    // In seconds: with one decimal, the shortest interval is 100 ms and the longest an hour.
    m_interval->setRange(0.1, 3600);
    m_interval->setDecimals(1);
    m_interval->setSingleStep(0.5);
    m_interval->setValue(1);
    addCaption(this, {170, 22, 70, 16}, QStringLiteral("Интервал, с"), m_interval);

    m_start = addButton(this, {250, 40, 90, 20}, QStringLiteral("Начать"));
    m_start->setObjectName(QStringLiteral("startWatch"));
    m_start->setAccessibleName(QStringLiteral("Начать"));
    m_stop = addButton(this, {350, 40, 90, 20}, QStringLiteral("Остановить"));
    m_stop->setObjectName(QStringLiteral("stopWatch"));
    m_stop->setAccessibleName(QStringLiteral("Остановить"));

    m_save = addButton(this, {170, 67, 90, 20}, QStringLiteral("Сохранить CSV"));
    m_save->setObjectName(QStringLiteral("saveCsv"));
    m_save->setAccessibleName(QStringLiteral("Сохранить CSV"));
    m_saved = new QLabel(this);
    m_saved->setObjectName(QStringLiteral("saveResult"));
    m_saved->setGeometry(270, 67, 170, 20);

    m_latest = new QTableWidget(0, 4, this);
    m_latest->setObjectName(QStringLiteral("latestValues"));
    m_latest->setAccessibleName(QStringLiteral("Последние значения"));
    m_latest->setGeometry(170, 95, 270, 95);
    // The column order is relied on by number in start() and showSample(): 0 name, 1 value, 2
    // time, 3 sample count.
    m_latest->setHorizontalHeaderLabels(
        {QStringLiteral("Что"), QStringLiteral("Значение"), QStringLiteral("Время"), QStringLiteral("Отсчётов")});
    m_latest->verticalHeader()->hide();
    m_latest->horizontalHeader()->setStretchLastSection(true);
    m_latest->horizontalHeader()->resizeSection(0, 72);
    m_latest->horizontalHeader()->resizeSection(1, 64);
    m_latest->horizontalHeader()->resizeSection(2, 56);
    m_latest->verticalHeader()->setDefaultSectionSize(18);
    m_latest->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_latest->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab then leaves the table for the next control instead of stepping through its cells.
    m_latest->setTabKeyNavigation(false);

    m_plot = new GraphPlot(this);
    m_plot->setObjectName(QStringLiteral("valuePlot"));
    m_plot->setAccessibleName(QStringLiteral("График значений"));
    m_plot->setGeometry(10, 198, 430, 237);

    // Both calls need the widgets made above: fillChoices() uses the list, and showState() uses
    // the list, the buttons and the interval box. Variables learnt before the page was first shown
    // enter the list here.
    fillChoices();
    showState();

    connect(m_choices, &QListWidget::itemChanged, this, [this] {
        limitChoices();
        showState();
    });
    connect(m_start, &QPushButton::clicked, this, &GraphPage::start);
    connect(m_stop, &QPushButton::clicked, this, &GraphPage::stopWatching);
    connect(m_save, &QPushButton::clicked, this, &GraphPage::save);
}

// The record's variables, then the GPIO rows' pins read as digital, then
// the analog input; what was checked stays checked.
void GraphPage::fillChoices()
{
    // Checks are remembered by the shown name, since the items themselves are about to be deleted.
    // A variable missing from the new record loses its check along with its item.
    QStringList checked;
    for (int i = 0; i < m_choices->count(); ++i) {
        if (m_choices->item(i)->checkState() == Qt::Checked)
            checked << m_choices->item(i)->text();
    }
    // Filling the list changes item data, which would emit itemChanged and run limitChoices() and
    // showState() on a half-filled list.
    const QSignalBlocker quiet(m_choices);
    m_choices->clear();
    // A variable's value is looked for under its own name in the reply, while the pins and the
    // analog input use "return_value".
    for (const QString &name : std::as_const(m_variables))
        addChoice(m_choices, name, PathTemplate::fill(QString::fromLatin1(Arest::kVariable), {name}), name,
                  checked.contains(name));
    for (int pin : CommandsPage::pins()) {
        const QString name = QStringLiteral("GPIO%1").arg(pin);
        addChoice(m_choices, name, PathTemplate::fill(QString::fromLatin1(Arest::kDigitalRead), {QString::number(pin)}),
                  QString::fromLatin1(kReturnValue), checked.contains(name));
    }
    addChoice(m_choices, QStringLiteral("A0"), QString::fromLatin1(kAnalogInput), QString::fromLatin1(kReturnValue),
              checked.contains(QStringLiteral("A0")));
    limitChoices();
}

// At most kMaxValues checked: once they are, the rest cannot be.
void GraphPage::limitChoices()
{
    int checked = 0;
    for (int i = 0; i < m_choices->count(); ++i)
        checked += m_choices->item(i)->checkState() == Qt::Checked;
    // Changing flags emits itemChanged too, whose handler calls this method again. The blocker
    // restores the earlier state on leaving, so the one held by fillChoices() stays in force.
    const QSignalBlocker quiet(m_choices);
    for (int i = 0; i < m_choices->count(); ++i) {
        QListWidgetItem *item = m_choices->item(i);
        // Checked items stay enabled at the limit so that they can be unchecked, which opens the
        // others again.
        const bool open = checked < SampleStore::kMaxValues || item->checkState() == Qt::Checked;
        item->setFlags(open ? item->flags() | Qt::ItemIsEnabled : item->flags() & ~Qt::ItemIsEnabled);
    }
}

void GraphPage::start()
{
    QList<Watch::Item> items;
    for (int i = 0; i < m_choices->count(); ++i) {
        const QListWidgetItem *item = m_choices->item(i);
        if (item->checkState() == Qt::Checked)
            items.append({item->text(), item->data(kPathRole).toString(), item->data(kFieldRole).toString()});
    }
    // With nothing checked, the earlier samples, table and plot are left as they are.
    if (items.isEmpty())
        return;
    // 2.5 s becomes 2500 ms. Rounding keeps a decimal that binary cannot hold exactly from losing
    // a millisecond.
    m_watch->start(items, std::chrono::milliseconds(std::llround(m_interval->value() * 1000)));
    // Names are read back from the store once the watch has started, so table rows and plot curves
    // follow the store's own indices, the ones showSample() receives.
    QStringList names;
    for (int v = 0; v < m_store.valueCount(); ++v)
        names << m_store.name(v);
    m_plot->reset(names);
    m_latest->setRowCount(0);
    m_latest->setRowCount(m_store.valueCount());
    for (int v = 0; v < m_store.valueCount(); ++v) {
        m_latest->setItem(v, 0, new QTableWidgetItem(m_store.name(v)));
        // Every cell gets an item now, because showSample() sets text on them without testing for
        // null.
        for (int column = 1; column < 4; ++column)
            m_latest->setItem(v, column, new QTableWidgetItem);
        m_latest->item(v, 3)->setText(QStringLiteral("0"));
    }
    // The message of an earlier save would not describe the new run.
    m_saved->clear();
    showState();
}

void GraphPage::stopWatching()
{
    // The plot and the buttons are brought up to date by the handler of the watch's stopped
    // signal, not here.
    m_watch->stop();
}

void GraphPage::showState()
{
    // The watch or a caller may get here before the page was ever shown, when there are no widgets
    // to set.
    if (!m_choices)
        return;
    const bool running = m_watch->isRunning();
    bool any = false;
    for (int i = 0; i < m_choices->count() && !any; ++i)
        any = m_choices->item(i)->checkState() == Qt::Checked;
    // The button pressed goes grey: the focus goes to the other one, not on down the page.
    QPushButton *pressed = m_start->hasFocus() ? m_start : m_stop->hasFocus() ? m_stop : nullptr;
    // The focus had to be looked up before this, since Qt moves it away from a button being
    // disabled. After a press of start, for example, start goes grey and stop takes the focus.
    m_start->setEnabled(!running && any);
    m_stop->setEnabled(running);
    if (pressed && !pressed->isEnabled())
        (pressed == m_start ? m_stop : m_start)->setFocus(Qt::OtherFocusReason);
    // Locked during a run, so the checked items keep matching the values being sampled.
    m_choices->setEnabled(!running);
    m_interval->setEnabled(!running);
}

void GraphPage::showSample(int value)
{
    // The index must have a row and at least one sample before the latest text and time are asked
    // for.
    if (m_latest && value < m_latest->rowCount() && m_store.sampleCount(value) > 0) {
        m_latest->item(value, 1)->setText(m_store.latestText(value));
        m_latest->item(value, 2)->setText(
            QDateTime::fromMSecsSinceEpoch(m_store.latestTime(value)).toString(QStringLiteral("hh:mm:ss")));
        m_latest->item(value, 3)->setText(QString::number(m_store.sampleCount(value)));
    }
    // A running timer is left alone: restarting it at each sample would keep putting the redraw
    // off while samples come faster than the interval.
    if (!m_redraw.isActive())
        m_redraw.start();
}

void GraphPage::takeExchange(const QString &path, int status, const QByteArray &body)
{
    // Only a successful answer for the record itself counts; other exchanges leave the known
    // variables alone.
    if (path != QLatin1String(Arest::kRoot) || status != 200)
        return;
    const QJsonDocument reply = QJsonDocument::fromJson(body);
    if (!reply.isObject() || !reply.object().value(u"variables").isObject())
        return;
    // The new names replace the old ones, in the sorted order that keys() gives. Without widgets
    // they just wait in m_variables for build().
    m_variables = reply.object().value(u"variables").toObject().keys();
    if (m_choices) {
        fillChoices();
        showState();
    }
}

// Qt's own dialog, the same on every system, opened without a loop of its own.
void GraphPage::save()
{
    auto *dialog = new QFileDialog(this, QStringLiteral("Сохранить CSV"), {}, QStringLiteral("CSV (*.csv)"));
    dialog->setObjectName(QStringLiteral("saveCsvDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // open() returns at once, so the dialog outlives this method and has to delete itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString &file) {
        // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed save
        // leaves an existing file as it was.
        QSaveFile out(file);
        // The order carries the rule: commit() is reached only if opening and writing succeeded.
        // The store is read when the file is chosen, so samples that came while the dialog was
        // open are included.
        const bool written = out.open(QIODevice::WriteOnly) && m_store.writeCsv(&out) && out.commit();
        m_saved->setText(written ? QStringLiteral("Сохранено отсчётов: %1").arg(m_store.totalSamples())
                                 : QStringLiteral("Не сохранено: %1").arg(out.errorString()));
    });
    dialog->open();
}
