#pragma once

#include "arest/JsonDocument.h"

#include <QAbstractTableModel>
#include <QHash>

#include <memory>

// The board's variables, name and value, read from its parsed record as the
// table shows them; a value read again alone stands in for the record's.
class VariableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Name, Value, ColumnCount };

    explicit VariableModel(QObject *parent = nullptr);

    // The members of `variables`, an object of `document`.
    void show(std::shared_ptr<const JsonDocument> document, int variables);
    QString name(int row) const;
    int rowOf(const QString &name) const;
    void setValue(int row, const QString &value);
    // A value as the table and the page show it: a string as it stands,
    // anything else as its JSON, cut to what can be read.
    static QString valueText(const JsonDocument &document, int node);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::shared_ptr<const JsonDocument> m_doc;
    int m_variables = -1;
    QHash<int, QString> m_readAgain;
};
