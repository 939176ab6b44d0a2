#pragma once

#include "tools/board/Sketch.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

class RequestParser;

// A simulated aREST board running a sketch: by default id "1", name "aRest"
// and one function, irc, that returns 1; more variables and functions as the
// sketch declares them. Knows nothing of sockets: the bytes of a request go
// in, the body the board would send comes out. Pins keep what was written.
class BoardState
{
public:
    // Sent before every body, whatever the request.
    static constexpr std::string_view kHead = "HTTP/1.1 200 OK\r\n"
                                              "Access-Control-Allow-Origin: *\r\n"
                                              "Access-Control-Allow-Methods: POST, GET, PUT, OPTIONS\r\n"
                                              "Content-Type: application/json\r\n"
                                              "Connection: close\r\n"
                                              "\r\n";
    static constexpr int kListedDigitalPins = 54; // /digital/a: D0 to D53
    static constexpr int kListedAnalogPins = 16;  // /analog/a: A0 to A15

    // With no hardware name the records are those of the older library
    // (2.1); with one, those of the newer (2.9), which names it in each.
    explicit BoardState(const std::string &hardware = {}, Sketch sketch = {});

    // The body answering a request of which `received` has arrived: every
    // byte the board read, request line, head lines and all.
    std::string answer(std::string_view received);

    // What irc got the last time it was called, and how often it was.
    const std::string &lastIrCode() const { return m_lastIrCode; }
    int irCallCount() const { return m_irCalls; }

    // Whether any variable drifts, and one small random step of each that does.
    bool drifts() const;
    void drift();

    int digitalLevel(int pin) const { return m_high[std::size_t(pin)] ? 1 : 0; }
    int analogValue(int pin) const { return m_analog[std::size_t(pin)]; }

private:
    std::string pinAnswer(const RequestParser &request, bool digital);
    std::string modeAnswer(const RequestParser &request) const;
    std::string rootAnswer() const;
    std::string functionAnswer(const RequestParser &request);

    Sketch m_sketch;
    std::string m_trailer; // from "id" to the line end, ending every body
    bool m_newer = false;
    std::vector<double> m_driftStart; // where each variable began, to keep it near
    std::minstd_rand m_random {std::random_device {}()};
    std::array<bool, 256> m_high {};
    std::array<std::uint16_t, 256> m_analog {};
    std::uint8_t m_pin = 0; // outlives the request, as on the board
    std::string m_lastIrCode;
    int m_irCalls = 0;
};
