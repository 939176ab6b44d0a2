/*
 * Turns a raw request target into path segments and query pairs. Parsing cuts at the first "?",
 * then at each separator, and decodes last; until then the pieces are views into the caller's
 * text.
 */
#include "tools/board/RequestTarget.h"

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::vector<std::string_view> split(std::string_view text, char separator)
{
    // Empty parts are kept, so there is at least one: "4/" gives "4" and "", and empty text gives
    // one empty part.
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos)
            return parts;
        text.remove_prefix(at + 1);
    }
}

} // namespace

std::string RequestTarget::percentDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" becomes 4 * 16 + 1 = 65, "A", while a
        // closing "%4" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexDigit(text[i + 1]);
            const int low = hexDigit(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<RequestTarget> RequestTarget::parse(std::string_view raw)
{
    if (raw.empty() || raw.front() != '/')
        return std::nullopt;
    const auto mark = raw.find('?');
    // The leading "/" puts any "?" at index 1 or later, so mark - 1 cannot wrap: "/a?x" has mark 2
    // and path "a".
    const std::string_view path = raw.substr(1, mark == std::string_view::npos ? raw.npos : mark - 1);

    RequestTarget target;
    for (const auto segment : split(path, '/'))
        target.segments.push_back(percentDecode(segment));
    if (mark != std::string_view::npos) {
        for (const auto pair : split(raw.substr(mark + 1), '&')) {
            // Only the first "=" divides a pair: "a=b=c" is "a" with "b=c".
            const auto equals = pair.find('=');
            target.query.emplace_back(percentDecode(pair.substr(0, equals)),
                                      equals == std::string_view::npos
                                          ? std::string()
                                          : percentDecode(pair.substr(equals + 1)));
        }
    }
    return target;
}

const std::string *RequestTarget::queryValue(std::string_view name) const
{
    for (const auto &[key, value] : query) {
        if (key == name)
            return &value;
    }
    return nullptr;
}
