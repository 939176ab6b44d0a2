#include "tools/board/BoardState.h"

#include "tools/board/RequestTarget.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Plain decimal digits naming a pin the board has; leading zeros are fine.
std::optional<int> pinNumber(const std::string &text)
{
    if (text.empty() || text.size() > 6)
        return std::nullopt;
    int pin = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pin);
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '-'
        || pin > BoardState::kMaxPin)
        return std::nullopt;
    return pin;
}

// The board reads an analog value the way Arduino's String::toInt does:
// leading blanks, an optional sign, then as many digits as there are. No digits
// is 0; we clamp instead of overflowing.
int analogNumber(const std::string &text)
{
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<int>::max())
            value = std::int64_t(std::numeric_limits<int>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int>::max())
        value = std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

} // namespace

BoardState::BoardState(std::string hardware)
    : m_identity(R"("id": "1", "name": "aRest", )"), m_newer(!hardware.empty())
{
    if (m_newer)
        m_identity.append(R"("hardware": ")").append(hardware).append(R"(", )");
    m_identity.append(R"("connected": true})");
}

BoardState::Reply BoardState::record(int status, std::string_view head) const
{
    std::string body;
    body.reserve(head.size() + m_identity.size() + 4);
    body.append(head).append(", ").append(m_identity).append("\r\n");
    return {status, std::move(body)};
}

BoardState::Reply BoardState::message(std::string_view text, int status) const
{
    return record(status, std::string(R"({"message": ")").append(text).append("\""));
}

BoardState::Reply BoardState::returnValue(long long value) const
{
    return record(200, std::string(R"({"return_value": )").append(std::to_string(value)));
}

// The library answers any path it does not know with this record too.
BoardState::Reply BoardState::root() const
{
    return record(200, m_newer ? R"({"variables": {})" : R"({"variables": { })");
}

BoardState::Reply BoardState::refusal(int status, std::string_view text) const
{
    return message(text, status);
}

BoardState::Reply BoardState::answer(std::string_view target)
{
    const auto parsed = RequestTarget::parse(target);
    return parsed ? answerParsed(*parsed) : root();
}

BoardState::Reply BoardState::answerParsed(const RequestTarget &target)
{
    const auto &s = target.segments;
    if (s.size() == 1 && s[0].empty())
        return root();
    if (s.size() == 1 && s[0] == "id")
        return {200, "{" + m_identity + "\r\n"};

    if (s.size() == 1 && s[0] == "irc") {
        const std::string *code = target.queryValue("volume");
        m_lastIrCode = code ? *code : std::string();
        ++m_irCalls;
        return returnValue(1);
    }

    // Where the library's own answer would be broken JSON (a mode letter it
    // does not know), or a path it does not know at all: the root record.
    if (s.size() < 2 || s.size() > 3)
        return root();
    const auto pin = pinNumber(s[1]);
    if (!pin)
        return root();
    const std::string pinText = std::to_string(*pin);

    if (s[0] == "mode" && s.size() == 3 && (s[2] == "i" || s[2] == "o"))
        return message("Pin D" + pinText + " set to " + (s[2] == "i" ? "input" : "output"));
    if (s[0] == "digital" && s.size() == 2)
        return returnValue(m_digital[*pin]);
    if (s[0] == "digital" && (s[2] == "0" || s[2] == "1")) {
        m_digital[*pin] = s[2][0] - '0';
        return message("Pin D" + pinText + " set to " + s[2]);
    }
    if (s[0] == "analog" && s.size() == 2)
        return returnValue(m_analog[*pin]);
    // The library names every pin "D", analog writes too.
    if (s[0] == "analog") {
        m_analog[*pin] = analogNumber(s[2]);
        return message("Pin D" + pinText + " set to " + std::to_string(m_analog[*pin]));
    }
    return root();
}
