#include "tools/board/LogLine.h"

#include <algorithm>
#include <cstdio>

namespace {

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

struct Range {
    char32_t first, last;
};

// Code points above ASCII that a terminal acts on, or shows as nothing or as
// a blank that hides what it stands for: the C1 controls, the format
// characters (Unicode category Cf), the line and paragraph separators and
// the default-ignorable code points.
constexpr Range kHidden[] = {
    {0x0080, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},   {0x061C, 0x061C},
    {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x115F, 0x1160},
    {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},
    {0x3164, 0x3164},   {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0000, 0xE0FFF},
};

bool hidden(char32_t code)
{
    for (const auto &range : kHidden) {
        if (code >= range.first && code <= range.last)
            return true;
    }
    return false;
}

// How many bytes of `text`, at most `limit`, end on a character boundary.
std::size_t cutPoint(std::string_view text, std::size_t limit)
{
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t code = 0;
        const std::size_t length = std::max<std::size_t>(1, utf8Sequence(text.substr(at), code));
        if (at + length > limit)
            break;
        at += length;
    }
    return at;
}

} // namespace

std::string LogLine::escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t code = 0;
        const std::size_t length = utf8Sequence(text.substr(i), code);
        char escape[16];
        if (length == 0 || (length == 1 && (code < 0x20 || code == 0x7F))) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += escape;
            ++i;
            continue;
        }
        if (code == '\\') {
            out += "\\\\";
        } else if (length > 1 && hidden(code)) {
            std::snprintf(escape, sizeof escape, code > 0xFFFF ? "\\U%08X" : "\\u%04X", unsigned(code));
            out += escape;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}

namespace {

// `line` escaped; past kMaxShown bytes cut, the cut marked.
std::string cut(std::string_view line)
{
    if (line.size() <= LogLine::kMaxShown)
        return LogLine::escaped(line);
    const std::size_t shown = cutPoint(line, LogLine::kMaxShown);
    return LogLine::escaped(line.substr(0, shown)) + "\\[" + std::to_string(line.size() - shown) + " more bytes]";
}

} // namespace

std::string LogLine::of(std::string_view received)
{
    std::string_view line = received.substr(0, received.find_first_of("\r\n"));
    if (const auto space = line.rfind(' '); space != line.npos && line.substr(space + 1).starts_with("HTTP/"))
        line = line.substr(0, space);
    return cut(line) + " -> 200";
}

std::string LogLine::ofCommand(std::string_view received)
{
    return cut(received);
}
