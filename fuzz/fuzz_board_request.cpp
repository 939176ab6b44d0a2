#include "tests/tools/Utf8.h"
#include "tools/board/BoardState.h"
#include "tools/board/LogLine.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

// The simulator's request reader and log line. Whatever arrives:
// - both record forms answer with one line that ends in their trailer, and
//   differ from each other only where the two versions of the library do;
// - bytes after the last "/" or CR change nothing, as they are never judged;
// - the log line is one line of well-formed text with no control in it, and
//   its escapes undone give back exactly what came.

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

constexpr std::string_view kOlderTrailer = "\"id\": \"1\", \"name\": \"aRest\", \"connected\": true}\r\n";
constexpr std::string_view kNewerTrailer
    = "\"id\": \"1\", \"name\": \"aRest\", \"hardware\": \"esp8266\", \"connected\": true}\r\n";

std::string unescaped(std::string_view line)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            out += line[i];
            continue;
        }
        check(i + 1 < line.size());
        const char kind = line[++i];
        if (kind == '\\') {
            out += '\\';
            continue;
        }
        const std::size_t digits = kind == 'x' ? 2 : kind == 'u' ? 4 : kind == 'U' ? 8 : 0;
        check(digits > 0 && i + digits < line.size() + 1);
        const std::string hex(line.substr(i + 1, digits));
        check(hex.find_first_not_of("0123456789ABCDEF") == hex.npos);
        const auto value = std::uint32_t(std::strtoul(hex.c_str(), nullptr, 16));
        out += kind == 'x' ? std::string(1, char(value)) : utf8(value);
        i += digits;
    }
    return out;
}

std::string_view withoutTrailer(std::string_view body, std::string_view trailer)
{
    check(body.size() >= trailer.size() && body.substr(body.size() - trailer.size()) == trailer);
    return body.substr(0, body.size() - trailer.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view received(reinterpret_cast<const char *>(data), size);

    BoardState older;
    BoardState newer("esp8266");
    const std::string olderBody = older.answer(received);
    const std::string newerBody = newer.answer(received);
    const auto olderHead = withoutTrailer(olderBody, kOlderTrailer);
    const auto newerHead = withoutTrailer(newerBody, kNewerTrailer);
    check(olderBody.find('\n') == olderBody.size() - 1);
    check(olderHead.empty() || olderHead.front() == '{');
    if (olderHead == "{\"variables\": { }, ")
        check(newerHead == "{\"variables\": {}, ");
    else if (newerHead != olderHead) // the pull-up mode the older library lacks
        check(std::string(olderHead) + " set to input with pullup\", " == newerHead);

    // The same once more, on the board the first request left behind.
    check(older.answer(received).ends_with(kOlderTrailer));

    const auto lastEnd = received.find_last_of("/\r");
    const auto judged = lastEnd == received.npos ? std::string_view() : received.substr(0, lastEnd + 1);
    check(BoardState().answer(judged) == olderBody);

    const std::string line = LogLine::of(received);
    check(line.ends_with(" -> 200"));
    for (const char c : line)
        check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    std::string request(received.substr(0, received.find_first_of("\r\n")));
    if (const auto space = request.rfind(' '); space != request.npos && request.compare(space + 1, 5, "HTTP/") == 0)
        request.resize(space);
    std::string shown = line.substr(0, line.size() - 7);
    if (request.size() > LogLine::kMaxShown) {
        const auto mark = shown.rfind("\\[");
        check(mark != shown.npos);
        const std::string back = unescaped(shown.substr(0, mark));
        check(back.size() <= LogLine::kMaxShown && back.size() + 3 >= LogLine::kMaxShown);
        check(request.compare(0, back.size(), back) == 0);
        check(shown.substr(mark) == "\\[" + std::to_string(request.size() - back.size()) + " more bytes]");
    } else {
        check(unescaped(shown) == request);
    }
    check(unescaped(LogLine::escaped(received)) == received);
    return 0;
}
