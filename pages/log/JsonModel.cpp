/*
 * Shows a JsonDocument to item views as a tree of keys and values, letting rows out in batches. An
 * index carries its parent's node number plus one, so 0 marks a top-level row, and node() finds
 * the document node from that and the row. index() notes in m_up where each container sits, which
 * is what parent() later reads to climb back. m_fetched holds how many rows of a node the views
 * have been told of, with -1 standing for the invisible root.
 */
#include "pages/log/JsonModel.h"

#include <QLocale>

namespace {

using Kind = JsonDocument::Kind;

// The Russian noun after a number: 1 поле, 2 поля, 5 полей.
QString counted(int n, const char *one, const char *few, const char *many)
{
    // 21 takes the form for one and 22 the form for few, but 11 and 112 take the form for many,
    // because the teens are ruled out by the last two digits.
    const int tens = n % 100, units = n % 10;
    const char *word = (units == 1 && tens != 11)                ? one
        : (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) ? few
                                                                 : many;
    return QLocale(QLocale::Russian).toString(n) + u' ' + QString::fromUtf8(word);
}

} // namespace

JsonModel::JsonModel(std::shared_ptr<const JsonDocument> document, QObject *parent)
    : QAbstractItemModel(parent)
    , m_doc(std::move(document))
{ }

QString JsonModel::shown(const QString &kept, qint64 keptBytes, qint64 fullBytes)
{
    // Text is returned whole only if it is short enough and the document kept all its bytes.
    // Otherwise the full size is added, even when nothing is cut here.
    if (kept.size() <= kShownChars && keptBytes == fullBytes)
        return kept;
    qsizetype cut = qMin(kept.size(), qsizetype(kShownChars));
    // Steps back from the first half of a surrogate pair, so that the cut does not leave half a
    // character before the ellipsis.
    if (cut > 0 && cut < kept.size() && kept.at(cut - 1).isHighSurrogate())
        --cut;
    return kept.left(cut) + QStringLiteral("… (всего %1 байт)").arg(QLocale(QLocale::Russian).toString(fullBytes));
}

QString JsonModel::spokenContainer(Kind kind, int count)
{
    return kind == Kind::Object ? QStringLiteral("объект, ") + counted(count, "поле", "поля", "полей")
                                : QStringLiteral("массив, ") + counted(count, "элемент", "элемента", "элементов");
}

int JsonModel::total(int parentNode) const
{
    if (parentNode >= 0)
        return m_doc->childCount(parentNode);
    if (!m_doc->isValid())
        return 0;
    // A root that is a plain value is shown as a single row of its own.
    if (!m_doc->isContainer(JsonDocument::kRoot))
        return 1;
    // If values were dropped, one row more carries the notice: 5 children make 6 rows, and node()
    // answers -1 for the last.
    return m_doc->childCount(JsonDocument::kRoot) + (m_doc->dropped() > 0 ? 1 : 0);
}

// -1 stands for the invisible root, but the notice row gives -1 as well; callers tell them apart
// by parent.isValid().
int JsonModel::nodeOf(const QModelIndex &parent) const
{
    return parent.isValid() ? node(parent) : -1;
}

int JsonModel::node(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    const int parentNode = int(index.internalId()) - 1;
    if (parentNode >= 0)
        return m_doc->child(parentNode, index.row());
    if (!m_doc->isContainer(JsonDocument::kRoot))
        return JsonDocument::kRoot;
    return index.row() < m_doc->childCount(JsonDocument::kRoot) ? m_doc->child(JsonDocument::kRoot, index.row()) : -1;
}

QModelIndex JsonModel::index(int row, int column, const QModelIndex &parent) const
{
    // hasIndex() asks rowCount(), so rows not fetched yet get no index.
    if (!hasIndex(row, column, parent))
        return {};
    const int parentNode = nodeOf(parent);
    // For a top-level row the parent is -1, and adding 1 wraps it round to 0.
    const QModelIndex made = createIndex(row, column, quintptr(parentNode) + 1);
    const int n = node(made);
    // A view reaches a container's children through the container's own index, so its place is on
    // record before parent() is asked about them.
    if (n >= 0 && m_doc->isContainer(n))
        m_up.insert(n, {parentNode, row});
    return made;
}

QModelIndex JsonModel::parent(const QModelIndex &child) const
{
    const int parentNode = child.isValid() ? int(child.internalId()) - 1 : -1;
    if (parentNode < 0)
        return {};
    // The default row of -1 turns a node not on record into an invalid index. Parents are given in
    // column 0, the only one with children.
    const auto [up, row] = m_up.value(parentNode, {-1, -1});
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(up) + 1);
}

int JsonModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const int n = nodeOf(parent);
    if (parent.isValid() && n < 0)
        return 0;
    // Before any fetch the first batch already counts as present. A node with two and a half
    // batches of children shows one batch, then two, then all.
    return m_fetched.value(n, qMin(total(n), kBatch));
}

int JsonModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

bool JsonModel::hasChildren(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    const int n = nodeOf(parent);
    // Answers from the document's count, not the fetched rows, so a node can be expanded before
    // its children are let out.
    return parent.isValid() ? n >= 0 && m_doc->childCount(n) > 0 : total(-1) > 0;
}

bool JsonModel::canFetchMore(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return false;
    const int n = nodeOf(parent);
    return (!parent.isValid() || n >= 0) && rowCount(parent) < total(n);
}

void JsonModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int n = nodeOf(parent);
    const int from = rowCount(parent);
    const int to = qMin(total(n), from + kBatch);
    beginInsertRows(parent, from, to - 1);
    // Must stay between the begin and end calls: rowCount() reads this entry, and views expect it
    // to change only there.
    m_fetched.insert(n, to);
    endInsertRows();
}

QVariant JsonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    const bool spoken = role == Qt::AccessibleTextRole;
    const int n = node(index);
    // Only the notice row has no node; its text goes in the key column and its value stays blank.
    if (n < 0) {
        if (index.column() == Value)
            return QString();
        return QStringLiteral("… ещё %1 значений не показаны: дерево ответа держит не более %2 МиБ")
            .arg(QLocale(QLocale::Russian).toString(m_doc->dropped()))
            .arg(m_doc->maxBytes() / (qsizetype(1024) * 1024));
    }
    if (index.column() == Key) {
        if (m_doc->hasKey(n))
            return shown(m_doc->keyText(n), m_doc->keptKeyBytes(n), m_doc->keyBytes(n));
        // A plain root value has neither a key nor a position in an array.
        if (n == JsonDocument::kRoot)
            return QString();
        // Array elements are named by their row, counted from 0; the accessible text uses a word
        // in place of brackets.
        return spoken ? QStringLiteral("элемент %1").arg(index.row()) : QStringLiteral("[%1]").arg(index.row());
    }
    const Kind kind = m_doc->kind(n);
    if (m_doc->isContainer(n)) {
        const int count = m_doc->childCount(n);
        if (spoken)
            return spokenContainer(kind, count);
        return kind == Kind::Object ? QStringLiteral("{%1}").arg(count) : QStringLiteral("[%1]").arg(count);
    }
    return shown(m_doc->valueText(n), m_doc->keptValueBytes(n), m_doc->valueBytes(n));
}

QVariant JsonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == Key ? QStringLiteral("Ключ") : QStringLiteral("Значение");
}
