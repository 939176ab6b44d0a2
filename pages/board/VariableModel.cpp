/*
 * Presents the members of one JSON object as a two-column table, reading names and values from the
 * shared document when the view asks. show() swaps the document inside a model reset. A value
 * given to setValue() covers the document's own until the next show(). Row numbers are child
 * positions in the object, and rowOf(), setValue() and data() all rely on that.
 */
#include "pages/board/VariableModel.h"

#include "pages/log/JsonModel.h"

VariableModel::VariableModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void VariableModel::show(std::shared_ptr<const JsonDocument> document, int variables)
{
    beginResetModel();
    m_doc = std::move(document);
    m_variables = variables;
    // The keys are rows of the old document and would cover unrelated values in the new one.
    m_readAgain.clear();
    endResetModel();
}

QString VariableModel::valueText(const JsonDocument &document, int node)
{
    const JsonDocument::Kind kind = document.kind(node);
    if (kind == JsonDocument::Kind::String || kind == JsonDocument::Kind::Number)
        return JsonModel::shown(document.valueText(node), document.keptValueBytes(node), document.valueBytes(node));
    QString text = document.compactText(node, JsonModel::kShownChars);
    if (text.size() > JsonModel::kShownChars)
        text = text.left(JsonModel::kShownChars) + u'…';
    return text;
}

QString VariableModel::name(int row) const
{
    return m_doc->keyText(m_doc->child(m_variables, row));
}

int VariableModel::rowOf(const QString &name) const
{
    if (!m_doc)
        return -1;
    const QByteArray key = name.toUtf8();
    const int node = m_doc->member(m_variables, std::string_view(key.constData(), size_t(key.size())));
    // Relies on an object's children having consecutive node numbers: with the first at 5, node 7
    // is row 2.
    return node < 0 ? -1 : node - m_doc->child(m_variables, 0);
}

void VariableModel::setValue(int row, const QString &value)
{
    m_readAgain.insert(row, value);
    emit dataChanged(index(row, Value), index(row, Value));
}

int VariableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_doc ? 0 : m_doc->childCount(m_variables);
}

int VariableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant VariableModel::data(const QModelIndex &index, int role) const
{
    // A valid index implies a document, since rowCount() is 0 without one.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const int node = m_doc->child(m_variables, index.row());
    if (index.column() == Name)
        return JsonModel::shown(m_doc->keyText(node), m_doc->keptKeyBytes(node), m_doc->keyBytes(node));
    // A value read again takes precedence over the one in the record.
    if (const auto it = m_readAgain.constFind(index.row()); it != m_readAgain.constEnd())
        return *it;
    return valueText(*m_doc, node);
}

QVariant VariableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == Name ? QStringLiteral("Переменная") : QStringLiteral("Значение");
}
