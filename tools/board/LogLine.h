#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One line of the log for one request, showing exactly what came and
// nothing a terminal would act on or hide.
namespace LogLine {

// Bytes of the request line shown before the line is cut.
inline constexpr std::size_t kMaxShown = 256;

// "GET /digital/4/1 -> 200" for a request of which `received` arrived: its
// first line up to CR or LF, without a closing " HTTP/x.y", escaped; past
// kMaxShown bytes cut, and the cut marked "\[N more bytes]".
std::string of(std::string_view received);

// "/digital/4/1\x0D" for a command of which `received` arrived on a serial
// line: all of it, its CR and what follows included, escaped and cut alike.
std::string ofCommand(std::string_view received);

// `text` with every byte that is not shown as itself written out:
// - "\" as "\\", so that every escape below is ours;
// - control bytes, DEL, and bytes that are not UTF-8 as \xNN;
// - in UTF-8, the C1 controls, the line and paragraph separators, format
//   characters (bidirectional marks and controls, zero-width characters,
//   the tag characters, ...) and the other code points a terminal shows as
//   nothing (variation selectors, fillers) as \uNNNN, beyond U+FFFF as
//   \UNNNNNNNN.
std::string escaped(std::string_view text);

} // namespace LogLine
