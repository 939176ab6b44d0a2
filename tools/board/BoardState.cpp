#include "tools/board/BoardState.h"

#include "tools/board/FunctionArgument.h"
#include "tools/board/RequestParser.h"

BoardState::BoardState(std::string hardware)
    : m_trailer(R"("id": "1", "name": "aRest", )"), m_newer(!hardware.empty())
{
    if (m_newer)
        m_trailer.append(R"("hardware": ")").append(hardware).append(R"(", )");
    m_trailer.append("\"connected\": true}\r\n");
}

std::string BoardState::answer(std::string_view received)
{
    using Command = RequestParser::Command;
    RequestParser request(m_pin);
    request.parse(received);
    m_pin = request.pin();

    std::string body;
    switch (request.command()) {
    case Command::Unset: // nothing matched: the same record as "/"
    case Command::Root:
        body = m_newer ? R"({"variables": {}, )" : R"({"variables": { }, )";
        break;
    case Command::Id:
        body = "{";
        break;
    case Command::Function:
        m_lastIrCode = functionArgument(request.functionSegment(), RequestParser::kFunction.size(), m_newer);
        ++m_irCalls;
        body = R"({"return_value": 1, )";
        break;
    case Command::Mode:
        body = modeAnswer(request);
        break;
    case Command::Digital:
    case Command::Analog:
        body = pinAnswer(request, request.command() == Command::Digital);
        break;
    }
    return body + m_trailer;
}

// The library starts the message before it looks at the mode byte, and adds
// nothing for a byte it does not know: the record is then broken JSON.
std::string BoardState::modeAnswer(const RequestParser &request) const
{
    std::string body = R"({"message": "Pin D)" + std::to_string(request.pin());
    switch (request.stage()) {
    case 'o':
        return body + R"( set to output", )";
    case 'i':
        return body + R"( set to input", )";
    case 'I':
        return m_newer ? body + R"( set to input with pullup", )" : body;
    default:
        return body;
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
        return R"({"message": "Pin D)" + std::to_string(pin) + " set to " + std::to_string(request.value())
               + "\", ";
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
