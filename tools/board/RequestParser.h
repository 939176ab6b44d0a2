#pragma once

#include "tools/board/Sketch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// What the aREST library makes of the bytes of one request. It looks at no
// method, path or head as such: every "/" and every CR ends a segment, and
// each segment is judged as it ends, by the same steps in the same order,
// until one of them settles the request. Bytes after the last "/" or CR are
// never judged.
class RequestParser
{
public:
    enum class Command { Unset, Mode, Digital, Analog, Variable, Function, Id, Root };

    // The stage is one byte, as on the board: a mode request keeps whatever
    // byte came, and only kOpen lets the next segment be judged.
    static constexpr char kOpen = 'u';
    static constexpr char kRead = 'r';
    static constexpr char kWrite = 'w';
    static constexpr char kAll = 'a';
    static constexpr char kSettled = 'f'; // variable, function, id and root: nothing more to learn

    // `pin`: the number the previous request left, which the board keeps.
    // `sketch`: the names it looks for; `newer`: which library's search.
    RequestParser(std::uint8_t pin, const Sketch &sketch, bool newer)
        : m_sketch(sketch)
        , m_newer(newer)
        , m_pin(pin)
    { }

    // Judges every segment `received` holds, until the stage is settled.
    void parse(std::string_view received);

    Command command() const { return m_command; }
    char stage() const { return m_stage; }
    std::uint8_t pin() const { return m_pin; }
    std::uint16_t value() const { return m_value; }
    // The segment that called the function (it starts with its name).
    std::string_view functionSegment() const { return m_function; }
    // Which variable or function, by its place in the sketch.
    std::size_t index() const { return m_index; }

    // C's atol as the board's 32-bit long has it: leading white space, a
    // sign, digits up to the first other byte, saturating; no digits is 0.
    static std::int32_t number(std::string_view text);

private:
    void judge(std::string_view segment);
    bool findName(std::string_view segment);

    const Sketch &m_sketch;
    bool m_newer;
    Command m_command = Command::Unset;
    char m_stage = kOpen;
    bool m_pinChosen = false;
    std::uint8_t m_pin = 0;
    std::uint16_t m_value = 0;
    std::string_view m_function;
    std::size_t m_index = 0;
};
