#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A request-target in origin form, split into path segments and query
// parameters, each percent-decoded on its own so that an encoded "/" or "&"
// stays inside its segment or value.
struct RequestTarget {
    std::vector<std::string> segments; // "/" -> {""}; "/analog/4/" -> {"analog", "4", ""}
    std::vector<std::pair<std::string, std::string>> query;

    // Anything that does not begin with "/" is no target a board answers.
    static std::optional<RequestTarget> parse(std::string_view raw);

    // %XX becomes its byte; a "%" without two hex digits stays as it is, and
    // "+" is left alone (the board takes query values literally).
    static std::string percentDecode(std::string_view text);

    // The first value of the parameter `name`, if it is there.
    const std::string *queryValue(std::string_view name) const;
};
