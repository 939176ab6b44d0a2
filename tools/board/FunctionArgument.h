#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text the library hands a function called by `segment` (which begins
// with the function's name, `nameLength` bytes). Only the function sees it:
// it never changes a reply.
// - Both versions: nothing unless "?" follows the name; a segment ending in
//   " HTTP/" has those six bytes cut off first.
// - The newer (2.9): white space trimmed off both ends first; the text after
//   the first "=", with %XX and "+" decoded.
// - The older (2.1): the text from eight bytes past the name (the length of
//   "?params="), undecoded.
// Where the two ends cross, both swap them as the board's String does, which
// makes the odd cases ("?x=1" is " HTT" on the older, "?1" is " HTTP/" on
// the newer).
std::string functionArgument(std::string_view segment, std::size_t nameLength, bool newer);
