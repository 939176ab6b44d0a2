#include "pages/log/JsonTree.h"

#include "accessibility/Announcer.h"
#include "pages/log/JsonModel.h"

#include <QAccessible>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>

namespace {

// Of a small document, the first two levels open, as the tree always showed
// them; never more rows than this in all.
constexpr int kOpenedRows = 200;

void openFirstLevels(QTreeView *tree)
{
    QAbstractItemModel *model = tree->model();
    int left = kOpenedRows - model->rowCount();
    const auto open = [&](const QModelIndex &index) {
        const int rows = model->rowCount(index);
        if (rows == 0 || rows > left)
            return false;
        left -= rows;
        tree->expand(index);
        return true;
    };
    for (int row = 0; row < model->rowCount() && left > 0; ++row) {
        const QModelIndex top = model->index(row, 0);
        if (!open(top))
            continue;
        for (int inner = 0; inner < model->rowCount(top) && left > 0; ++inner)
            open(model->index(inner, 0, top));
    }
}

// The accessible cell of the view's current row, first column: item views
// hand out cells by what is selected, which is the current row here.
QAccessibleInterface *currentCell(QAbstractItemView *view)
{
    QAccessibleInterface *viewIface = QAccessible::queryAccessibleInterface(view);
    QAccessibleTableInterface *table = viewIface ? viewIface->tableInterface() : nullptr;
    if (!table || !view->currentIndex().isValid())
        return nullptr;
    for (QAccessibleInterface *cell : table->selectedCells()) {
        if (cell->tableCellInterface() && cell->tableCellInterface()->columnIndex() == 0)
            return cell;
    }
    return nullptr;
}

class FocusSpeaker : public QObject
{
public:
    explicit FocusSpeaker(QAbstractItemView *view)
        : QObject(view)
        , m_view(view)
    { }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // After Qt's own focus event for the view, which would cover it.
        if (event->type() == QEvent::FocusIn && QAccessible::isActive())
            QTimer::singleShot(0, this, [this] {
                if (!m_view->hasFocus())
                    return;
                if (QAccessibleInterface *cell = currentCell(m_view)) {
                    QAccessibleEvent focus(cell, QAccessible::Focus);
                    QAccessible::updateAccessibility(&focus);
                }
            });
        return false;
    }

private:
    QAbstractItemView *m_view;
};

void sayOpened(QTreeView *tree, const QModelIndex &index, bool opened)
{
    if (!QAccessible::isActive() || index.row() != tree->currentIndex().row()
        || index.parent() != tree->currentIndex().parent())
        return;
    if (QAccessibleInterface *cell = currentCell(tree)) {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(cell, changed);
        QAccessible::updateAccessibility(&event);
    }
    // Qt 6.4's bridge to AT-SPI passes no change of "expanded" on: said in words.
    Announcer::of(tree)->announce(opened ? QStringLiteral("развёрнуто") : QStringLiteral("свёрнуто"));
}

void setModel(QTreeView *tree, JsonModel *model)
{
    // A new model resets the header's sections: the key column keeps its width.
    const int keyWidth = tree->header()->sectionSize(JsonModel::Key);
    QAbstractItemModel *old = tree->model();
    QItemSelectionModel *oldSelection = tree->selectionModel();
    tree->setModel(model);
    delete oldSelection;
    delete old;
    if (keyWidth > 0)
        tree->header()->resizeSection(JsonModel::Key, keyWidth);
}

} // namespace

namespace JsonTree {

QTreeView *makeView(QWidget *parent)
{
    auto *tree = new QTreeView(parent);
    tree->setUniformRowHeights(true);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setModel(tree, new JsonModel(JsonDocument::parse({}, 0), tree));
    speakCurrent(tree);
    QObject::connect(tree, &QTreeView::expanded, tree,
                     [tree](const QModelIndex &index) { sayOpened(tree, index, true); });
    QObject::connect(tree, &QTreeView::collapsed, tree,
                     [tree](const QModelIndex &index) { sayOpened(tree, index, false); });
    return tree;
}

Shown show(QTreeView *tree, const QByteArray &reply)
{
    if (reply.isEmpty()) {
        clear(tree);
        return Shown::Empty;
    }
    auto document = JsonDocument::parse(reply, kMaxBytes);
    if (!document->isValid()) {
        clear(tree);
        return Shown::NotJson;
    }
    setModel(tree, new JsonModel(std::move(document), tree));
    openFirstLevels(tree);
    setCurrent(tree, tree->model()->index(0, 0));
    return Shown::Json;
}

void clear(QTreeView *tree)
{
    setModel(tree, new JsonModel(JsonDocument::parse({}, 0), tree));
}

void setCurrent(QAbstractItemView *view, const QModelIndex &index)
{
    if (view->hasFocus())
        return view->setCurrentIndex(index);
    // The view reads its current row from the selection model when it paints.
    const QSignalBlocker quiet(view->selectionModel());
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->viewport()->update();
}

void speakCurrent(QAbstractItemView *view)
{
    view->installEventFilter(new FocusSpeaker(view));
}

} // namespace JsonTree
