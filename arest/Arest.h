#pragma once

// Every request path form the program sends to an aREST board.
namespace Arest {

inline constexpr char kRoot[] = "/";
inline constexpr char kMode[] = "/mode/%1/%2";            // pin, "i" or "o"
inline constexpr char kDigitalWrite[] = "/digital/%1/%2"; // pin, "0" or "1"
inline constexpr char kDigitalRead[] = "/digital/%1";     // pin
inline constexpr char kAnalogWrite[] = "/analog/%1/%2";   // pin, value
inline constexpr char kIrCode[] = "/irc?volume=%1";       // code, as typed or in decimal
inline constexpr char kVariable[] = "/%1";                // a variable of the sketch, by name
// A function of the sketch by name; the parameters follow as typed, unfilled.
inline constexpr char kFunction[] = "/%1?params=";

inline constexpr char kModeInput[] = "i";
inline constexpr char kModeOutput[] = "o";
inline constexpr char kLow[] = "0";
inline constexpr char kHigh[] = "1";

} // namespace Arest
