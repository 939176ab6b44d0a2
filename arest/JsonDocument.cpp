/*
 * Turns a parsed document's flat storage back into text, sizes and key lookups. A node holds
 * offsets, not text, and its kind decides what the value offset means: a place in the byte pool
 * for numbers and strings, the first child's index for containers. The value readers therefore
 * check the kind before they touch the pool. Pool reads end in keptAt and fullAt, which decode the
 * record the builder wrote: full size, kept size, kept bytes.
 */
#include "arest/JsonDocument.h"

#include <cstring>

qint64 JsonDocument::bytes() const
{
    const std::size_t total = m_nodes.capacity() * sizeof(Node) + m_pool.capacity();
    return qint64(total);
}

QString JsonDocument::valueText(int node) const
{
    switch (kind(node)) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::False: return QStringLiteral("false");
    case Kind::True: return QStringLiteral("true");
    case Kind::Number:
    case Kind::String: return textAt(m_nodes[size_t(node)].value);
    case Kind::Object:
    case Kind::Array: break;
    }
    return {};
}

qint64 JsonDocument::valueBytes(int node) const
{
    const Kind k = kind(node);
    return k == Kind::Number || k == Kind::String ? fullAt(m_nodes[size_t(node)].value) : valueText(node).size();
}

qint64 JsonDocument::keptValueBytes(int node) const
{
    const Kind k = kind(node);
    return k == Kind::Number || k == Kind::String ? qint64(keptAt(m_nodes[size_t(node)].value).size())
                                                  : valueBytes(node);
}

QString JsonDocument::compactText(int node, qsizetype maxChars) const
{
    QString out;
    const auto quote = [&out](const QString &text) {
        out += u'"';
        for (const QChar c : text) {
            if (c == u'"' || c == u'\\')
                out += u'\\';
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
        out += u'"';
    };
    const auto write = [&](const auto &self, int n) -> void {
        // The limit is tested between values, not inside them: a string is written whole and open
        // brackets are still closed, so the result can run past maxChars.
        if (out.size() > maxChars)
            return;
        const Kind k = kind(n);
        if (k == Kind::String)
            return quote(valueText(n));
        if (!isContainer(n)) {
            out += valueText(n);
            return;
        }
        out += k == Kind::Object ? u'{' : u'[';
        for (int i = 0; i < childCount(n) && out.size() <= maxChars; ++i) {
            if (i > 0)
                out += u',';
            if (k == Kind::Object) {
                quote(keyText(child(n, i)));
                out += u':';
            }
            self(self, child(n, i));
        }
        out += k == Kind::Object ? u'}' : u']';
    };
    write(write, node);
    return out;
}

int JsonDocument::member(int node, std::string_view key) const
{
    if (kind(node) != Kind::Object)
        return -1;
    // Lower-bound search, which needs the key order the builder sorted the children into. An empty
    // object gives first == last, so no key is read and the result is -1.
    const int first = child(node, 0);
    const int last = first + childCount(node);
    int low = first, high = last;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (keyUtf8(mid) < key)
            low = mid + 1;
        else
            high = mid;
    }
    return low < last && keyUtf8(low) == key ? low : -1;
}

std::string_view JsonDocument::keptAt(std::uint32_t at) const
{
    if (at == kNone)
        return {};
    // Records follow one another without padding, so the sizes may be unaligned; hence memcpy, not
    // a pointer cast. The returned view points into the pool and lives no longer than it.
    std::uint32_t sizes[2];
    std::memcpy(sizes, m_pool.data() + at, sizeof sizes);
    return std::string_view(m_pool.data() + at + sizeof sizes, sizes[1]);
}

qint64 JsonDocument::fullAt(std::uint32_t at) const
{
    if (at == kNone)
        return 0;
    std::uint32_t full;
    std::memcpy(&full, m_pool.data() + at, sizeof full);
    return full;
}

QString JsonDocument::textAt(std::uint32_t at) const
{
    const std::string_view kept = keptAt(at);
    return QString::fromUtf8(kept.data(), qsizetype(kept.size()));
}
