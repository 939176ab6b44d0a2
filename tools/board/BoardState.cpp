#include "tools/board/BoardState.h"

#include "tools/board/FunctionArgument.h"
#include "tools/board/RequestParser.h"

#include <cmath>
#include <limits>

BoardState::BoardState(const std::string &hardware, Sketch sketch)
    : m_sketch(std::move(sketch))
    , m_newer(!hardware.empty())
{
    m_trailer = "\"id\": " + SketchJson::quoted(m_sketch.id, m_newer)
        + ", \"name\": " + SketchJson::quoted(m_sketch.name, m_newer) + ", ";
    if (m_newer)
        m_trailer.append(R"("hardware": ")").append(hardware).append(R"(", )");
    m_trailer.append("\"connected\": true}\r\n");
    for (const auto &v : m_sketch.variables)
        m_driftStart.push_back(v.kind == Sketch::Variable::Kind::Int ? double(v.integer) : double(v.real));
}

std::string BoardState::answer(std::string_view received)
{
    using Command = RequestParser::Command;
    RequestParser request(m_pin, m_sketch, m_newer);
    request.parse(received);
    m_pin = request.pin();

    std::string body;
    switch (request.command()) {
    case Command::Unset: // nothing matched: the same record as "/"
    case Command::Root: body = rootAnswer(); break;
    case Command::Id: body = "{"; break;
    case Command::Variable: {
        const auto &v = m_sketch.variables[request.index()];
        body = "{\"" + v.name + "\": " + SketchJson::value(v, m_newer) + ", ";
        break;
    }
    case Command::Function: body = functionAnswer(request); break;
    case Command::Mode: body = modeAnswer(request); break;
    case Command::Digital:
    case Command::Analog: body = pinAnswer(request, request.command() == Command::Digital); break;
    }
    return body + m_trailer;
}

// The newer library lists the variables as declared; the older keeps a list
// per kind and writes ints, then strings, then floats.
std::string BoardState::rootAnswer() const
{
    using Kind = Sketch::Variable::Kind;
    if (m_sketch.variables.empty())
        return m_newer ? R"({"variables": {}, )" : R"({"variables": { }, )";
    std::string body = R"({"variables": {)";
    bool first = true;
    for (const auto kind : {Kind::Int, Kind::String, Kind::Float}) {
        for (const auto &v : m_sketch.variables) {
            if (!m_newer && v.kind != kind)
                continue;
            body.append(first ? "\"" : ", \"").append(v.name).append("\": ").append(SketchJson::value(v, m_newer));
            first = false;
        }
        if (m_newer)
            break;
    }
    return body + "}, ";
}

std::string BoardState::functionAnswer(const RequestParser &request)
{
    const auto &function = m_sketch.functions[request.index()];
    const std::string argument = functionArgument(request.functionSegment(), function.name.size(), m_newer);
    if (request.index() == 0) { // irc, the sketch's own
        m_lastIrCode = argument;
        ++m_irCalls;
    }
    // The older library narrows the result to a byte.
    const std::int32_t result = m_newer ? function.result : std::int32_t(std::uint8_t(function.result));
    return R"({"return_value": )" + std::to_string(result) + ", ";
}

// The library starts the message before it looks at the mode byte, and adds
// nothing for a byte it does not know: the record is then broken JSON.
std::string BoardState::modeAnswer(const RequestParser &request) const
{
    std::string body = R"({"message": "Pin D)" + std::to_string(request.pin());
    switch (request.stage()) {
    case 'o': return body + R"( set to output", )";
    case 'i': return body + R"( set to input", )";
    case 'I': return m_newer ? body + R"( set to input with pullup", )" : body;
    default: return body;
    }
}

std::string BoardState::pinAnswer(const RequestParser &request, bool digital)
{
    const std::size_t pin = request.pin();
    switch (request.stage()) {
    case RequestParser::kRead:
        return R"({"return_value": )" + std::to_string(digital ? digitalLevel(int(pin)) : m_analog[pin]) + ", ";
    case RequestParser::kWrite:
        if (digital) {
            // The library first drives the pin with an analog 0; the pin
            // itself takes the low byte of the level.
            m_analog[pin] = 0;
            m_high[pin] = (request.value() & 0xFF) != 0;
        } else {
            m_analog[pin] = request.value();
        }
        // "D" for analog pins too, as the library writes it.
        return R"({"message": "Pin D)" + std::to_string(pin) + " set to " + std::to_string(request.value()) + "\", ";
    case RequestParser::kAll: {
        std::string body = "{";
        const int count = digital ? kListedDigitalPins : kListedAnalogPins;
        for (int i = 0; i < count; ++i) {
            body.append(digital ? "\"D" : "\"A").append(std::to_string(i)).append("\": ");
            body.append(std::to_string(digital ? digitalLevel(i) : analogValue(i))).append(", ");
        }
        return body;
    }
    default: // a pin and no more, or a byte left by a mode request: nothing, not even "{"
        return {};
    }
}

bool BoardState::drifts() const
{
    for (const auto &v : m_sketch.variables) {
        if (v.drifts)
            return true;
    }
    return false;
}

// A step of one (an int) or a tenth (a float) up or down, turned back
// towards where it began once ten steps away, so that a temperature stays
// one.
void BoardState::drift()
{
    using Kind = Sketch::Variable::Kind;
    for (std::size_t i = 0; i < m_sketch.variables.size(); ++i) {
        auto &v = m_sketch.variables[i];
        if (!v.drifts || v.kind == Kind::String)
            continue;
        const double step = v.kind == Kind::Int ? 1.0 : 0.1;
        const double now = v.kind == Kind::Int ? double(v.integer) : double(v.real);
        double next = now + (std::uniform_int_distribution<int>(0, 1)(m_random) ? step : -step);
        if (std::abs(next - m_driftStart[i]) > 10.5 * step || next > std::numeric_limits<std::int32_t>::max()
            || next < std::numeric_limits<std::int32_t>::min())
            next = 2 * now - next;
        if (v.kind == Kind::Int)
            v.integer = std::int32_t(next);
        else
            v.real = float(std::round(next * 100) / 100); // no creeping error in the decimals
    }
}
