#pragma once

#include "arest/JsonDocument.h"

#include <QAbstractItemModel>
#include <QHash>

#include <memory>

// A parsed reply as a two-column tree, key (or [index]) and value, read
// from the document as the view asks: rows are made in batches as the view
// reaches them. What a cell shows is cut to kShownChars with the full size
// said; screen readers hear objects and arrays in words.
class JsonModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Column { Key, Value, ColumnCount };
    static constexpr int kShownChars = 2000;
    static constexpr int kBatch = 1000;

    explicit JsonModel(std::shared_ptr<const JsonDocument> document, QObject *parent = nullptr);

    const JsonDocument &document() const { return *m_doc; }
    // The document's node behind a row, or -1 (the row that says what was left out).
    int node(const QModelIndex &index) const;

    // A text as a cell shows it: at most kShownChars, then how long it was.
    static QString shown(const QString &kept, qint64 keptBytes, qint64 fullBytes);
    // An object or array in words: "объект, 2 поля", "массив, 3 элемента".
    static QString spokenContainer(JsonDocument::Kind kind, int count);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // The rows under an index: the root's children unless the root is a
    // scalar, which is a row of its own.
    int nodeOf(const QModelIndex &parent) const;
    int total(int parentNode) const;
    bool droppedRow(const QModelIndex &index) const;

    std::shared_ptr<const JsonDocument> m_doc;
    // -1 stands for the top level.
    mutable QHash<int, int> m_fetched;
    // Of each container an index was made for: its parent's node and its row.
    mutable QHash<int, std::pair<int, int>> m_up;
};
