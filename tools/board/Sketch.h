#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a sketch declares: its id and name, its variables and its functions,
// as the command line gives them.
struct Sketch {
    struct Variable {
        enum class Kind { Int, Float, String };
        std::string name;
        Kind kind = Kind::Int;
        std::int32_t integer = 0;
        float real = 0;
        std::string text;
        bool drifts = false;
    };
    struct Function {
        std::string name;
        std::int32_t result = 0;
    };

    std::string id = "1";
    std::string name = "aRest";
    std::vector<Variable> variables; // in the order declared
    std::vector<Function> functions; // irc first, then the order declared

    Sketch();

    // A variable as `variable()` would declare it from `value`: an integer
    // (32 bits), a float (written with a point or an exponent), otherwise a
    // string; "..." in double quotes is always a string. Nothing for a
    // number out of range.
    static std::optional<Variable> variable(std::string name, std::string_view value);
    // Whether `text` can stand as a name: something a path can hold, that
    // needs no JSON escape.
    static bool goodName(std::string_view text);
    // Whether `text` can stand as an id, a name or a string's value: no
    // control bytes, which would break the record's one line.
    static bool goodText(std::string_view text);

    const Variable *findVariable(std::string_view name) const;
    Variable *findVariable(std::string_view name);
};

namespace SketchJson {

// The value as the record writes it after `"NAME": `. The newer library
// (2.9) escapes a string's " and \ and writes a float with two decimals;
// the older (2.1) writes strings raw and pads a float to five places.
std::string value(const Sketch::Variable &variable, bool newer);
// A string as the newer library quotes it, or the older.
std::string quoted(std::string_view text, bool newer);

} // namespace SketchJson
