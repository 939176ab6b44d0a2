/*
 * Turns the command line into a BoardOptions and builds the help text. The arguments are walked
 * once from left to right; each option gets its value from after its "=" or from the next
 * argument, and the value is checked before it is stored. The first problem ends the walk with a
 * message in `error`, so callers must look there before relying on the other fields. Options not
 * given keep their defaults, and a repeated one takes its last value.
 */
#include "tools/board/BoardOptions.h"

#include <charconv>

namespace {

bool parsePort(const std::string &text, int &port)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end test rejects trailing text: "80x" parses as 80 but stops before the x. A number too
    // big for int is caught by the error code, 70000 by the range; `port` is left untouched in
    // each case.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0
        || value > 65535)
        return false;
    port = value;
    return true;
}

// It goes into every record as it is, so it must need no JSON escaping.
bool goodHardwareName(const std::string &text)
{
    if (text.empty() || text.size() > 32)
        return false;
    for (const char c : text) {
        // Spelled-out ranges keep the answer independent of the locale, which isalnum would not.
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
              || c == '-' || c == '_'))
            return false;
    }
    return true;
}

} // namespace

BoardOptions BoardOptions::parse(const std::vector<std::string> &args)
{
    BoardOptions options;
    for (std::size_t i = 0; i < args.size() && options.error.empty(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Only the first "=" splits, so "--address=a=b" has the value "a=b". "--port=" counts as
        // having a value, an empty one, and does not take the next argument.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            // Parsing goes on after this, so `help` and `error` can both be set.
            options.help = true;
            continue;
        }
        if (name != "--port" && name != "--address" && name != "--hardware") {
            options.error = "unknown option " + args[i];
            break;
        }
        if (!hasValue) {
            if (i + 1 == args.size()) {
                options.error = name + " needs a value";
                break;
            }
            // The next argument is taken whatever it looks like: "--port --help" fails with a bad
            // port "--help". Moving i here keeps the value from being read as an option.
            value = args[++i];
        }
        // parsePort stores the port as part of the test; on success the branches below match no
        // other name and nothing more happens.
        if (name == "--port" && !parsePort(value, options.port))
            options.error = "bad port " + value + " (0 to 65535)";
        else if (name == "--address" && value.empty())
            options.error = "empty address";
        else if (name == "--address")
            options.address = value;
        else if (name == "--hardware" && !goodHardwareName(value))
            options.error = "bad hardware name " + value + " (up to 32 letters, digits, '.', '-', '_')";
        else if (name == "--hardware")
            options.hardware = value;
    }
    return options;
}

std::string BoardOptions::usage(const std::string &program)
{
    // The defaults shown here are plain text, so they must be changed together with the initial
    // values in BoardOptions.
    return "Usage: " + program + " [--port N] [--address A] [--hardware NAME]\n"
           "A simulated aREST board (id \"1\", name \"aRest\") for trying Korvane: it reads\n"
           "and answers every request as the aREST library does, and keeps what pins are set to.\n"
           "\n"
           "  --port N         listen on TCP port N (default 8080; 0 picks a free port)\n"
           "  --address A      listen on address A (default 127.0.0.1)\n"
           "  --hardware NAME  answer as the newer library (2.9) does on board NAME,\n"
           "                   for example esp8266: every record says \"hardware\": \"NAME\"\n"
           "  -h, --help       show this text\n"
           "\n"
           "The first line of output is \"Listening on ADDRESS:PORT\"; then one line\n"
           "per request, such as \"GET /digital/4/1 -> 200\".\n"
           "Paths: /  /id  /mode/P/i  /mode/P/o  /digital/P/L  /digital/P  /digital/a\n"
           "       /analog/P/V  /analog/P  /analog/a  /irc?volume=CODE   (P = pin)\n";
}
