#pragma once

#include <QJsonDocument>

class QTreeWidget;

// A JSON document as the rows of a two-column tree: key (or [index]) and
// value, objects and arrays opened below their key. At most kMaxItems rows;
// a last row says how many more there were.
namespace JsonTree {

inline constexpr int kMaxItems = 10'000;

void fill(QTreeWidget *tree, const QJsonDocument &document);

// A value as the table and the tree show it: a string as it stands, anything
// else as its JSON.
QString valueText(const QJsonValue &value);

} // namespace JsonTree
