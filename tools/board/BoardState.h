#pragma once

#include <array>
#include <string>
#include <string_view>

struct RequestTarget;

// The pins and the one registered function of a simulated aREST board with
// id "1" and name "aRest". Knows nothing of sockets: a request-target goes
// in, a status and the body the board would send come out.
class BoardState
{
public:
    struct Reply {
        int status = 200;
        std::string body; // the JSON followed by "\r\n", as the board ends its replies
    };

    static constexpr int kMaxPin = 255;

    // The reply to one GET of `target`, exactly as on the wire (not decoded).
    Reply answer(std::string_view target);

    // The board's record with a "message" of `text`, for requests that never
    // reach the pins (a garbled request line, a method other than GET).
    static Reply refusal(int status, std::string_view text);

    const std::string &lastIrCode() const { return m_lastIrCode; }
    int irCallCount() const { return m_irCalls; }

private:
    Reply answerParsed(const RequestTarget &target);

    std::array<int, kMaxPin + 1> m_digital{};
    std::array<int, kMaxPin + 1> m_analog{};
    std::string m_lastIrCode;
    int m_irCalls = 0;
};
