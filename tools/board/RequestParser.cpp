#include "tools/board/RequestParser.h"

#include <algorithm>
#include <limits>

void RequestParser::parse(std::string_view received)
{
    std::size_t start = 0;
    while (m_stage == kOpen) {
        const auto end = received.find_first_of("/\r", start);
        if (end == received.npos)
            return;
        judge(received.substr(start, end + 1 - start)); // the ending byte belongs to the segment
        start = end + 1;
    }
}

std::int32_t RequestParser::number(std::string_view text)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), kMax + 1);
    return std::int32_t(negative ? -value : std::min(value, kMax));
}

void RequestParser::judge(std::string_view s)
{
    // Past the end of a segment the board reads 0.
    const auto at = [s](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const bool pinCommand = m_command == Command::Digital || m_command == Command::Analog;

    // The part after the pin: a mode's byte, or a level, a value or "r".
    if (m_command == Command::Mode && m_pinChosen) {
        m_stage = char(at(0));
    } else if (pinCommand && m_pinChosen && m_stage == kOpen) {
        if (at(0) == 'r') {
            m_stage = kRead;
        } else {
            m_value = std::uint16_t(number(s)); // the low 16 bits, as the board's 16-bit slot keeps
            m_stage = kWrite;
        }
    }

    if (m_command != Command::Unset && !m_pinChosen) {
        m_pin = at(0) == 'A' ? std::uint8_t(14 + at(1) - '0') : std::uint8_t(number(s));
        m_pinChosen = true;
        // Only a pin of one or two bytes followed by "/" leaves room for a value.
        const bool nothingFollows
            = (at(1) != '/' && at(2) != '/') || (at(1) == ' ' && at(2) == '/') || (at(2) == ' ' && at(3) == '/');
        if (nothingFollows && pinCommand)
            m_stage = at(0) == 'a' ? kAll : kRead;
    }

    // A command word is looked for in every segment, and changes the command
    // alone: whatever was chosen before stays chosen.
    if (s.starts_with("digital"))
        m_command = Command::Digital;
    if (s.starts_with("mode"))
        m_command = Command::Mode;
    if (s.starts_with("analog"))
        m_command = Command::Analog;

    if (m_command != Command::Unset)
        return;
    if (findName(s)) {
        m_stage = kSettled;
    } else if (at(0) == 'i' && at(1) == 'd') {
        m_command = Command::Id;
        m_stage = kSettled;
    } else if (at(0) == ' ') {
        m_command = Command::Root;
        m_stage = kSettled;
    }
}

// Names match by their start, variables before functions. The newer library
// takes the first that matches; the older looks at every name, so the last
// one that matches wins.
bool RequestParser::findName(std::string_view s)
{
    bool found = false;
    const auto take = [&](Command command, std::size_t index) {
        m_command = command;
        m_index = index;
        m_function = command == Command::Function ? s : std::string_view();
        found = true;
        return m_newer;
    };
    const auto &variables = m_sketch.variables;
    // The older library keeps each kind in a list of its own: ints, strings, floats.
    for (const auto kind :
         {Sketch::Variable::Kind::Int, Sketch::Variable::Kind::String, Sketch::Variable::Kind::Float}) {
        for (std::size_t i = 0; i < variables.size(); ++i) {
            if ((m_newer || variables[i].kind == kind) && s.starts_with(variables[i].name)
                && take(Command::Variable, i))
                return true;
        }
        if (m_newer)
            break;
    }
    for (std::size_t i = 0; i < m_sketch.functions.size(); ++i) {
        if (s.starts_with(m_sketch.functions[i].name) && take(Command::Function, i))
            return true;
    }
    return found;
}
