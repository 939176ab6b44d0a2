#include "tools/board/FunctionArgument.h"

#include <algorithm>

namespace {

bool blank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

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

// The board's String::substring: swapped ends when reversed, cut at the length.
std::string_view substring(std::string_view text, std::size_t from, std::size_t to)
{
    if (from > to)
        std::swap(from, to);
    if (from >= text.size())
        return {};
    return text.substr(from, std::min(to, text.size()) - from);
}

std::string urlDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 && hexDigit(text[i + 2]) >= 0) {
            out += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::string functionArgument(std::string_view segment, std::size_t nameLength, bool newer)
{
    std::string_view s = segment;
    if (newer) {
        while (!s.empty() && blank(s.front()))
            s.remove_prefix(1);
        while (!s.empty() && blank(s.back()))
            s.remove_suffix(1);
    }
    if (s.size() <= nameLength || s[nameLength] != '?')
        return {};
    const std::size_t end = s.ends_with(" HTTP/") ? s.size() - 6 : s.size();
    if (!newer)
        return std::string(substring(s, nameLength + 8, end));
    // Not found is kept in a 16-bit slot, so the search never fails: the
    // start is then past any text, and the swap takes the cut-off tail.
    const auto equals = s.substr(0, end).find('=', nameLength);
    const std::size_t from = equals == s.npos ? 65536 : equals + 1;
    return urlDecoded(substring(s, from, end));
}
