#include "RequestLine.h"

#include <cstdio>

namespace {

std::string_view nextWord(std::string_view &text)
{
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        text = {};
        return {};
    }
    text.remove_prefix(start);
    const auto end = text.find(' ');
    const auto word = text.substr(0, end);
    text.remove_prefix(word.size());
    return word;
}

bool isToken(std::string_view word)
{
    for (const char c : word) {
        if (c < 'A' || c > 'Z')
            return false;
    }
    return !word.empty() && word.size() <= 16;
}

} // namespace

std::optional<RequestLine> RequestLine::parse(std::string_view line)
{
    const auto method = nextWord(line);
    const auto target = nextWord(line);
    const auto version = nextWord(line);
    if (!isToken(method) || target.empty() || !nextWord(line).empty())
        return std::nullopt;
    if (!version.empty() && version.substr(0, 5) != "HTTP/")
        return std::nullopt;
    return RequestLine{std::string(method), std::string(target), std::string(version)};
}

std::string RequestLine::printable(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}
