// The parse: Boost.JSON's parser, whose handler keeps what the document
// holds within its bound.
#include "arest/JsonDocument.h"

#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>

namespace json = boost::json;

namespace {

// The head of a UTF-8 text cut anywhere, without a character left half.
void dropPartialTail(std::string *text)
{
    // Steps back over continuation bytes to the last lead byte, then drops that character if the
    // length it announces passes the end. For example, E2 82 stops at lead 1 with length 3, and 0
    // + 3 > 2 removes both bytes; E2 82 AC stays whole.
    size_t lead = text->size();
    while (lead > 0 && (static_cast<unsigned char>((*text)[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead == 0)
        return text->clear();
    const auto first = static_cast<unsigned char>((*text)[lead - 1]);
    const size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    if (lead - 1 + length > text->size())
        text->resize(lead - 1);
}

} // namespace

// Boost.JSON's SAX handler: what its parser calls, value by value.
class JsonDocumentBuilder
{
public:
    using Node = JsonDocument::Node;
    using Kind = JsonDocument::Kind;

    // The parser takes these limits from its handler. At their largest they refuse nothing, so a
    // big reply is trimmed by m_max and counted as dropped instead of failing to parse.
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);

    JsonDocumentBuilder(JsonDocument *document, qint64 maxBytes)
        : m_doc(document)
        , m_max(maxBytes)
    {
        // Slot 0 is set aside for the root before parsing, because the root is finished last,
        // after its descendants have been appended behind it.
        m_doc->m_nodes.resize(1);
        m_used = sizeof(Node);
    }

    bool on_document_begin(json::error_code &) { return true; }
    bool on_document_end(json::error_code &) { return true; }
    bool on_comment_part(json::string_view, json::error_code &) { return true; }
    bool on_comment(json::string_view, json::error_code &) { return true; }

    bool on_object_begin(json::error_code &) { return begin(Kind::Object); }
    bool on_array_begin(json::error_code &) { return begin(Kind::Array); }
    bool on_object_end(std::size_t, json::error_code &) { return end(); }
    bool on_array_end(std::size_t, json::error_code &) { return end(); }

    bool on_key_part(json::string_view part, std::size_t, json::error_code &) { return take(part); }
    bool on_key(json::string_view part, std::size_t, json::error_code &)
    {
        // The last piece of a key joins the parts taken before it. The stored key waits in m_key
        // until the value that follows picks it up. The 8 bytes charged are the two 32-bit sizes
        // in front of the text.
        take(part);
        m_key = reserve(8 + std::min<qint64>(m_fullBytes, JsonDocument::kKeptBytes)) ? store() : JsonDocument::kNone;
        m_text.clear();
        m_fullBytes = 0;
        return true;
    }
    bool on_string_part(json::string_view part, std::size_t, json::error_code &) { return take(part); }
    bool on_string(json::string_view part, std::size_t, json::error_code &) { return scalar(Kind::String, part); }
    bool on_number_part(json::string_view part, json::error_code &) { return take(part); }
    bool on_int64(std::int64_t, json::string_view part, json::error_code &) { return scalar(Kind::Number, part); }
    bool on_uint64(std::uint64_t, json::string_view part, json::error_code &) { return scalar(Kind::Number, part); }
    bool on_double(double, json::string_view part, json::error_code &) { return scalar(Kind::Number, part); }
    bool on_bool(bool value, json::error_code &) { return scalar(value ? Kind::True : Kind::False, {}); }
    bool on_null(json::error_code &) { return scalar(Kind::Null, {}); }

    void finish()
    {
        // bytes() measures capacity, so spare room left from growth would count as held.
        m_doc->m_nodes.shrink_to_fit();
        m_doc->m_pool.shrink_to_fit();
    }

private:
    // An open container. Its children wait here until it closes, since nested containers append
    // their own blocks to m_nodes meanwhile and would otherwise split the siblings apart.
    struct Level {
        Kind kind;
        bool kept;
        std::uint32_t key;
        std::vector<Node> children;
    };

    // Below a container that was left out nothing is kept, as there would be no parent to reach it
    // from.
    bool keeping() const { return !m_full && (m_open.empty() || m_open.back().kept); }

    // Room for `bytes` more, or the document is full from here on.
    bool reserve(qint64 bytes)
    {
        if (!keeping())
            return false;
        if (m_used + bytes > m_max) {
            // Being full is final: a later value is dropped even if it is small enough to fit, so
            // what is kept is the beginning of the reply, without gaps.
            m_full = true;
            return false;
        }
        m_used += bytes;
        return true;
    }

    bool take(json::string_view part)
    {
        // The full size goes on counting after the kept text has reached its limit; store() tells
        // a cut text by the difference.
        m_fullBytes += qint64(part.size());
        if (m_text.size() < JsonDocument::kKeptBytes)
            m_text.append(part.data(), std::min<size_t>(part.size(), JsonDocument::kKeptBytes - m_text.size()));
        return true;
    }

    // The text taken so far into the pool; its place there.
    std::uint32_t store()
    {
        if (m_fullBytes > qint64(m_text.size()))
            dropPartialTail(&m_text);
        std::string &pool = m_doc->m_pool;
        const auto at = std::uint32_t(pool.size());
        const std::uint32_t sizes[2] = {std::uint32_t(m_fullBytes), std::uint32_t(m_text.size())};
        pool.append(reinterpret_cast<const char *>(sizes), sizeof sizes);
        pool.append(m_text);
        return at;
    }

    bool scalar(Kind kind, json::string_view part)
    {
        take(part);
        const bool text = kind == Kind::String || kind == Kind::Number;
        // The node and its text are paid for together before either is stored. With a 16-byte
        // Node, true costs 16 and "abc" costs 16 + 8 + 3 = 27.
        if (reserve(qint64(sizeof(Node))
                    + (text ? qint64(8 + std::min<qint64>(m_fullBytes, JsonDocument::kKeptBytes)) : 0)))
            add(Node {m_key, text ? store() : JsonDocument::kNone, 0, std::uint8_t(kind)});
        else
            ++m_doc->m_dropped;
        // Cleared for a dropped value too, or its key would pass to the next one.
        m_key = JsonDocument::kNone;
        m_text.clear();
        m_fullBytes = 0;
        return true;
    }

    bool begin(Kind kind)
    {
        const bool kept = reserve(sizeof(Node));
        if (!kept)
            ++m_doc->m_dropped;
        // A container that is not kept still gets a level, because its end event pops one. Its
        // contents are counted one by one: if the inner array of [1,[2,3]] does not fit, dropped
        // rises by 3.
        m_open.push_back({kind, kept, m_key, {}});
        m_key = JsonDocument::kNone;
        return true;
    }

    bool end()
    {
        // Popped before add() runs, so that add() finds the parent on top of the stack, or an
        // empty stack for the root.
        Level level = std::move(m_open.back());
        m_open.pop_back();
        if (!level.kept)
            return true;
        std::vector<Node> &children = level.children;
        if (level.kind == Kind::Object) {
            // The sort must be stable so that equal keys stay in written order, and must compare
            // the same kept bytes as JsonDocument::member.
            std::stable_sort(children.begin(), children.end(), [this](const Node &a, const Node &b) {
                return m_doc->keptAt(a.key) < m_doc->keptAt(b.key);
            });
            // A repeated key: the last one stands, as in Qt's JSON objects.
            auto out = children.begin();
            // Of a run of equal keys the last is copied down: a:1, b:2, a:3 sorts to a:1, a:3, b:2
            // and leaves a:3, b:2.
            for (auto it = children.begin(); it != children.end(); ++it) {
                if (std::next(it) != children.end() && m_doc->keptAt(std::next(it)->key) == m_doc->keptAt(it->key))
                    continue;
                *out++ = *it;
            }
            children.erase(out, children.end());
        }
        std::vector<Node> &nodes = m_doc->m_nodes;
        // Inner containers close first, and their indices are absolute, so copying a node leaves
        // its subtree valid. For [1,[2]], the 2 goes to slot 1, the outer children to slots 2 and
        // 3, and the root gets value 2, count 2.
        const auto first = std::uint32_t(nodes.size());
        nodes.insert(nodes.end(), children.begin(), children.end());
        add(Node {level.key, first, std::uint32_t(children.size()), std::uint8_t(level.kind)});
        return true;
    }

    void add(const Node &node)
    {
        if (m_open.empty())
            m_doc->m_nodes[0] = node;
        else
            m_open.back().children.push_back(node);
    }

    JsonDocument *m_doc;
    qint64 m_max;
    // Bytes charged so far. Nothing is given back, not even for repeated keys that end() discards.
    qint64 m_used = 0;
    bool m_full = false;
    std::vector<Level> m_open;
    std::uint32_t m_key = JsonDocument::kNone;
    std::string m_text;
    qint64 m_fullBytes = 0;
};

std::shared_ptr<const JsonDocument> JsonDocument::parse(QByteArrayView text, qint64 maxBytes)
{
    auto document = std::make_shared<JsonDocument>();
    document->m_maxBytes = maxBytes;
    json::parse_options options;
    options.max_depth = kMaxDepth;
    json::basic_parser<JsonDocumentBuilder> parser(options, document.get(), maxBytes);
    json::error_code error;
    // The false says no more input follows, so a text that breaks off is an error. The parser
    // stops after one JSON value, and comparing used with the size refuses trailing text, as in {}
    // x.
    const std::size_t used = parser.write_some(false, text.data(), size_t(text.size()), error);
    document->m_valid = !error && parser.done() && used == size_t(text.size());
    parser.handler().finish();
    if (!document->m_valid) {
        // Whatever was built before the error goes. An invalid document has no root node, so
        // isValid() must be checked before kind(kRoot).
        document->m_nodes.clear();
        document->m_pool.clear();
        document->m_dropped = 0;
    }
    return document;
}
