#pragma once

#include <optional>
#include <string>
#include <string_view>

// The first line of an HTTP request: method, target and (optional) version.
struct RequestLine {
    std::string method;
    std::string target; // as on the wire
    std::string version; // empty for a bare "GET /path"

    // `line` without its line end. Tolerant like a small board: one or more
    // spaces between the parts, no version needed; the target may hold any
    // byte but a space.
    static std::optional<RequestLine> parse(std::string_view line);

    // One request stays one line of the log, and the terminal only shows it:
    // control bytes and bytes that are not UTF-8 become \xNN, C1 controls
    // and bidirectional controls written in UTF-8 \uNNNN.
    static std::string printable(std::string_view text);
};
