/*
 * Turns a parsed JSON document into rows of a two-column tree widget. fill clears the tree and
 * hands each top-level member or element to one Filler, whose add makes a row and then calls
 * itself for the children, so rows appear depth first. The Filler carries the row budget through
 * the whole walk, and fill reads its count of refused values afterwards to write the closing row.
 */
#include "pages/log/JsonTree.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTreeWidget>

namespace {

struct Filler {
    int left = JsonTree::kMaxItems;
    qint64 skipped = 0;

    void add(QTreeWidgetItem *parent, QTreeWidget *tree, const QString &key, const QJsonValue &value)
    {
        // The budget is shared by all levels, so a large early branch can use it up before later
        // siblings get a row. A refused object or array counts as one and is not entered.
        if (left <= 0) {
            ++skipped;
            return;
        }
        --left;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        item->setText(0, key);
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            item->setText(1, QStringLiteral("{%1}").arg(object.size()));
            for (auto it = object.begin(); it != object.end(); ++it)
                add(item, tree, it.key(), it.value());
        } else if (value.isArray()) {
            const QJsonArray array = value.toArray();
            item->setText(1, QStringLiteral("[%1]").arg(array.size()));
            for (qsizetype i = 0; i < array.size(); ++i)
                add(item, tree, QStringLiteral("[%1]").arg(i), array.at(i));
        } else {
            item->setText(1, JsonTree::valueText(value));
        }
    }
};

} // namespace

QString JsonTree::valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Qt writes only objects and arrays; the value goes in one and comes out again.
    const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Strips the array's brackets: 5 is written as [5], and dropping the first and last byte
    // leaves 5.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

void JsonTree::fill(QTreeWidget *tree, const QJsonDocument &document)
{
    tree->clear();
    Filler filler;
    if (document.isObject()) {
        const QJsonObject object = document.object();
        for (auto it = object.begin(); it != object.end(); ++it)
            filler.add(nullptr, tree, it.key(), it.value());
    } else if (document.isArray()) {
        const QJsonArray array = document.array();
        for (qsizetype i = 0; i < array.size(); ++i)
            filler.add(nullptr, tree, QStringLiteral("[%1]").arg(i), array.at(i));
    }
    if (filler.skipped > 0) {
        auto *more = new QTreeWidgetItem(tree);
        more->setText(0, QStringLiteral("… ещё %1").arg(filler.skipped));
    }
    // Depth counts from 0, so the top-level rows and their children are opened.
    tree->expandToDepth(1);
}
