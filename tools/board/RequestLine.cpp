#include "tools/board/RequestLine.h"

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

// Length of the well-formed UTF-8 sequence that `text` starts with, its code
// point in `code`; 0 when the first byte starts none (a stray continuation
// byte, an overlong form, a surrogate, a cut sequence).
std::size_t utf8Sequence(std::string_view text, char32_t &code)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF; // the range the second byte must fall in
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || text.size() < length || byte(1) < low || byte(1) > high)
        return 0;
    code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    return length;
}

// What a terminal would act on rather than show: C0 and C1 controls, DEL,
// and the bidirectional embeddings, overrides and isolates that would turn
// the rest of the line around.
bool terminalControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || (code >= 0x202A && code <= 0x202E)
           || (code >= 0x2066 && code <= 0x2069);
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
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = utf8Sequence(text.substr(i), code);
        char escaped[8];
        if (length == 0 || (length == 1 && terminalControl(code))) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += escaped;
            ++i;
            continue;
        }
        if (terminalControl(code)) {
            std::snprintf(escaped, sizeof escaped, "\\u%04X", unsigned(code));
            out += escaped;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}
