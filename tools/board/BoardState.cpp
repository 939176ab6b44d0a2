#include "BoardState.h"

#include "RequestTarget.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr std::string_view kIdentity = R"("id": "1", "name": "aRest", "connected": true})";

BoardState::Reply record(int status, std::string_view head)
{
    std::string body;
    body.reserve(head.size() + kIdentity.size() + 4);
    body.append(head).append(", ").append(kIdentity).append("\r\n");
    return {status, std::move(body)};
}

BoardState::Reply message(std::string_view text, int status = 200)
{
    return record(status, std::string(R"({"message": ")").append(text).append("\""));
}

BoardState::Reply returnValue(long long value)
{
    return record(200, std::string(R"({"return_value": )").append(std::to_string(value)));
}

BoardState::Reply notFound()
{
    return message("Request not found", 404);
}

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

BoardState::Reply BoardState::refusal(int status, std::string_view text)
{
    return message(text, status);
}

BoardState::Reply BoardState::answer(std::string_view target)
{
    const auto parsed = RequestTarget::parse(target);
    return parsed ? answerParsed(*parsed) : notFound();
}

BoardState::Reply BoardState::answerParsed(const RequestTarget &target)
{
    const auto &s = target.segments;
    if (s.size() == 1 && s[0].empty())
        return record(200, R"({"variables": { })");

    if (s.size() == 1 && s[0] == "irc") {
        const std::string *code = target.queryValue("volume");
        m_lastIrCode = code ? *code : std::string();
        ++m_irCalls;
        return returnValue(1);
    }

    if (s.size() < 2 || s.size() > 3)
        return notFound();
    const auto pin = pinNumber(s[1]);
    if (!pin)
        return notFound();
    const std::string pinText = std::to_string(*pin);

    if (s[0] == "mode" && s.size() == 3 && (s[2] == "i" || s[2] == "o")) {
        return message("Pin D" + pinText + " set to " + (s[2] == "i" ? "input" : "output"));
    }
    if (s[0] == "digital" && s.size() == 2)
        return returnValue(m_digital[*pin]);
    if (s[0] == "digital" && (s[2] == "0" || s[2] == "1")) {
        m_digital[*pin] = s[2][0] - '0';
        return message("Pin D" + pinText + " set to " + s[2]);
    }
    if (s[0] == "analog" && s.size() == 2)
        return returnValue(m_analog[*pin]);
    if (s[0] == "analog") {
        m_analog[*pin] = analogNumber(s[2]);
        return message("Pin A" + pinText + " set to " + std::to_string(m_analog[*pin]));
    }
    return notFound();
}
