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

    // With no hardware name the records are those of the older library
    // (2.1); with one, those of the newer (2.9), which name it in every record.
    explicit BoardState(std::string hardware = {});

    // The reply to one GET of `target`, exactly as on the wire (not decoded).
    Reply answer(std::string_view target);

    // The board's record with a "message" of `text`, for requests that never
    // reach the pins (a garbled request line, a method other than GET).
    Reply refusal(int status, std::string_view text) const;

    const std::string &lastIrCode() const { return m_lastIrCode; }
    int irCallCount() const { return m_irCalls; }

private:
    Reply answerParsed(const RequestTarget &target);
    Reply record(int status, std::string_view head) const;
    Reply message(std::string_view text, int status = 200) const;
    Reply returnValue(long long value) const;
    Reply root() const;

    std::string m_identity; // the tail every record ends with, from "id" to "}"
    bool m_newer = false;
    std::array<int, kMaxPin + 1> m_digital{};
    std::array<int, kMaxPin + 1> m_analog{};
    std::string m_lastIrCode;
    int m_irCalls = 0;
};
