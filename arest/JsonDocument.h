#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A reply's JSON, parsed once into a compact form that item models read
// row by row. Numbers keep the text they were written with, whatever their
// range; of a long string only its head is kept, with its full size. What
// the document takes is bounded: values past the bound are counted, not kept.
// Objects are in key order, a repeated key keeping its last value.
class JsonDocument
{
public:
    enum class Kind : std::uint8_t { Null, False, True, Number, String, Object, Array };

    // Of one key or scalar, this many bytes of its UTF-8 are kept (more than
    // the URL box takes, so that a name read from the table goes whole).
    static constexpr std::uint32_t kKeptBytes = 64 * 1024;
    // Parsed depth at most: deeper nesting is refused as Qt's parser refuses it.
    static constexpr unsigned kMaxDepth = 1024;

    // Parses `text`; not JSON gives an invalid document.
    static std::shared_ptr<const JsonDocument> parse(QByteArrayView text, qint64 maxBytes);

    bool isValid() const { return m_valid; }
    // Values left out for the bound, at any depth.
    qint64 dropped() const { return m_dropped; }
    // What the document holds, in bytes, and what it was allowed.
    qint64 bytes() const;
    qint64 maxBytes() const { return m_maxBytes; }

    static constexpr int kRoot = 0;
    Kind kind(int node) const { return Kind(m_nodes[size_t(node)].kind); }
    bool isContainer(int node) const { return kind(node) == Kind::Object || kind(node) == Kind::Array; }
    int childCount(int node) const { return isContainer(node) ? int(m_nodes[size_t(node)].count) : 0; }
    int child(int node, int row) const { return int(m_nodes[size_t(node)].value) + row; }
    bool hasKey(int node) const { return m_nodes[size_t(node)].key != kNone; }

    // A key's or a scalar's text as kept (its head, if it was cut) and its
    // full size in UTF-8 bytes. A container has no text.
    QString keyText(int node) const { return textAt(m_nodes[size_t(node)].key); }
    qint64 keyBytes(int node) const { return fullAt(m_nodes[size_t(node)].key); }
    QString valueText(int node) const;
    qint64 valueBytes(int node) const;
    // The key's kept UTF-8, for comparison with a name.
    std::string_view keyUtf8(int node) const { return keptAt(m_nodes[size_t(node)].key); }
    qint64 keptKeyBytes(int node) const { return qint64(keyUtf8(node).size()); }
    qint64 keptValueBytes(int node) const;
    // A value as compact JSON (a string in quotes, keys in order), stopping
    // once past `maxChars`.
    QString compactText(int node, qsizetype maxChars) const;
    // Of an object, the child with this key, or -1.
    int member(int node, std::string_view key) const;

private:
    friend class JsonDocumentBuilder;
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Node {
        std::uint32_t key = kNone;   // into the pool, kNone for none
        std::uint32_t value = kNone; // scalar: into the pool; container: first child
        std::uint32_t count = 0;     // container: its children
        std::uint8_t kind = 0;
    };
    QString textAt(std::uint32_t at) const;
    qint64 fullAt(std::uint32_t at) const;
    std::string_view keptAt(std::uint32_t at) const;

    std::vector<Node> m_nodes; // [0] the root; a container's children stand together
    std::string m_pool;        // each text: its full size, its kept size, its kept bytes
    bool m_valid = false;
    qint64 m_dropped = 0;
    qint64 m_maxBytes = 0;
};
