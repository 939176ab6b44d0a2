#pragma once

#include <QByteArray>

class QAbstractItemView;
class QModelIndex;
class QTreeView;
class QWidget;

// A reply's JSON as the rows of a two-column tree, key (or [index]) and
// value, over a JsonModel: rows are read from the parsed document as the
// view reaches them, and what the document takes is bounded by kMaxBytes.
namespace JsonTree {

inline constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

enum class Shown { Empty, NotJson, Json };

// A tree view for replies, empty, its header there already.
QTreeView *makeView(QWidget *parent);
// Shows `reply` in the view as a tree if it is JSON; says what it showed.
Shown show(QTreeView *tree, const QByteArray &reply);
void clear(QTreeView *tree);

// Has a screen reader hear the view's current row when the view gets the
// focus (Qt speaks the view alone), and, on a tree, the row that opens or
// closes with Left and Right.
void speakCurrent(QAbstractItemView *view);

// Makes `index` the view's current (and selected) row. A view without the
// focus gets it quietly: Qt's item views tell screen readers that a new
// current item has the focus even where the focus is elsewhere.
void setCurrent(QAbstractItemView *view, const QModelIndex &index);

} // namespace JsonTree
