/*
 * Turns the simulator's command line into a BoardOptions, or into one error message that says why
 * it cannot be used. parse walks the arguments once and hands each value to a small checker, which
 * either stores it or returns the complaint. The first error stops the walk and the checks after
 * it. Rules that involve several options, such as drifting variables and serial against network,
 * wait until all arguments are read, so the order of options does not matter to them.
 */
#include "tools/board/BoardOptions.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace {

// Takes decimal digits only and leaves port untouched when it refuses.
bool parsePort(const std::string &text, int &port)
{
    int value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text: "80x" parses as 80 but stops at the x. A number too big
    // for int is reported through error, and "-1" parses but falls to the range check.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535)
        return false;
    port = value;
    return true;
}

// It goes into every record as it is, so it must need no JSON escaping.
bool goodHardwareName(const std::string &text)
{
    // An empty name is refused because an empty hardware field already means the older library's
    // records.
    if (text.empty() || text.size() > 32)
        return false;
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
              || c == '_'))
            return false;
    }
    return true;
}

// NAME=VALUE: "" when it is declared, else what is wrong.
std::string addVariable(Sketch &sketch, const std::string &text)
{
    const auto equals = text.find('=');
    // Without an '=' this takes the whole text as the name, which is harmless because the next
    // test refuses that case.
    const std::string name = text.substr(0, equals);
    if (equals == text.npos || !Sketch::goodName(name))
        return "bad variable " + text + " (NAME=VALUE; no spaces, '/', '\"' or '\\' in NAME)";
    if (sketch.findVariable(name))
        return "variable " + name + " declared twice";
    // Only the first '=' separates, so "note=a=b" declares note with the value "a=b".
    const std::string_view value = std::string_view(text).substr(equals + 1);
    if (!Sketch::goodText(value))
        return "bad value for " + name + " (no control characters)";
    // The kind of variable is settled from the text by Sketch::variable; no result here is
    // reported as a number out of range.
    auto variable = Sketch::variable(name, value);
    if (!variable)
        return "bad value for " + name + ": a number out of range";
    sketch.variables.push_back(std::move(*variable));
    return {};
}

// NAME=RETURN; a function of the same name as one there (irc) gets the new result.
std::string addFunction(Sketch &sketch, const std::string &text)
{
    const auto equals = text.find('=');
    const std::string name = text.substr(0, equals);
    const std::string value = equals == text.npos ? std::string() : text.substr(equals + 1);
    std::int32_t result = 0;
    // from_chars accepts a minus but no plus, so one leading '+' is stepped over: "+5" gives 5.
    const char *begin = value.data() + (value.starts_with('+') ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, value.data() + value.size(), result);
    // The test for nothing left comes before *begin is read, so "led=" and "led=+" are refused
    // without looking past the last character.
    if (equals == text.npos || !Sketch::goodName(name) || begin == value.data() + value.size() || error != std::errc()
        || end != value.data() + value.size() || *begin == '+')
        return "bad function " + text + " (NAME=RETURN, RETURN an integer)";
    for (auto &function : sketch.functions) {
        if (function.name == name) {
            // Only the first function may be named again, and the last result given wins. For
            // others, "led=1" followed by "led=2" is an error.
            if (&function != &sketch.functions.front())
                return "function " + name + " declared twice";
            // Changed in place so that irc stays at index 0, which BoardState relies on to
            // recognise its calls.
            function.result = result;
            return {};
        }
    }
    sketch.functions.push_back({name, result});
    return {};
}

} // namespace

// An option with a single value may be repeated, and the last one counts; --variable, --drift and
// --function add up. The result may hold both help and an error, since arguments after --help are
// still checked.
BoardOptions BoardOptions::parse(const std::vector<std::string> &args)
{
    BoardOptions options;
    // Names are only collected during the walk, as a variable may be declared after the --drift
    // that refers to it.
    std::vector<std::string> drifting;
    bool networkAsked = false;
    for (std::size_t i = 0; i < args.size() && options.error.empty(); ++i) {
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        // Splits "--name=a=b" into "--name" and "a=b". The value is copied out before name is cut
        // short. Arguments without the two dashes are left whole.
        if (const auto equals = name.find('='); name.starts_with("--") && equals != name.npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        if (name == "--help" || name == "-h") {
            options.help = true;
            continue;
        }
        // With a value attached, as in "--serial=1", this does not match and the option ends up
        // reported as unknown.
        if (name == "--serial" && !hasValue) {
            options.serial = true;
            continue;
        }
        static const char *const kWithValue[]
            = {"--port", "--address", "--bind", "--hardware", "--id", "--name", "--variable", "--drift", "--function"};
        // Stray words without dashes also end here, so no positional arguments are accepted.
        if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue)) {
            options.error = "unknown option " + args[i];
            break;
        }
        if (!hasValue) {
            if (i + 1 == args.size()) {
                options.error = name + " needs a value";
                break;
            }
            // Takes the next argument whatever it looks like, so "--name --serial" names the board
            // "--serial". Moving i on keeps the value from being read as an option.
            value = args[++i];
        }
        // Noted even when the value equals the default, because the fields alone could not show
        // later that a network option was given.
        if (name == "--port" || name == "--address" || name == "--bind")
            networkAsked = true;
        // parsePort has already stored a good port while the condition was tested, so for a valid
        // --port no branch below matches and nothing more is done. For most other options a
        // refusing branch comes before the one that stores, and swapping the two would let bad
        // values through.
        if (name == "--port" && !parsePort(value, options.port))
            options.error = "bad port " + value + " (0 to 65535)";
        else if ((name == "--address" || name == "--bind") && value.empty())
            options.error = "empty address";
        else if (name == "--address" || name == "--bind")
            options.address = value;
        else if (name == "--hardware" && !goodHardwareName(value))
            options.error = "bad hardware name " + value + " (up to 32 letters, digits, '.', '-', '_')";
        else if (name == "--hardware")
            options.hardware = value;
        else if ((name == "--id" || name == "--name") && !Sketch::goodText(value))
            options.error = "bad " + name.substr(2) + " (no control characters)";
        else if (name == "--id")
            options.sketch.id = value;
        else if (name == "--name")
            options.sketch.name = value;
        else if (name == "--variable")
            options.error = addVariable(options.sketch, value);
        else if (name == "--function")
            options.error = addFunction(options.sketch, value);
        else if (name == "--drift")
            drifting.push_back(value);
    }
    for (const auto &name : drifting) {
        if (!options.error.empty())
            break;
        // The pointer leads into the sketch's variables, which no longer grow at this point, so
        // setting the flag through it reaches the stored variable.
        auto *variable = options.sketch.findVariable(name);
        if (!variable)
            options.error = "--drift " + name + ": no such variable (declare it with --variable)";
        else if (variable->kind == Sketch::Variable::Kind::String)
            options.error = "--drift " + name + ": not a number";
        else
            variable->drifts = true;
    }
    // Checked last so that "--serial --port 80" and "--port 80 --serial" are both refused.
    if (options.error.empty() && options.serial && networkAsked)
        options.error = "--serial takes no --port, --address or --bind";
    return options;
}

// The defaults quoted in this text are written out by hand and have to be kept in step with the
// initial values in BoardOptions.
std::string BoardOptions::usage(const std::string &program)
{
    return "Usage: " + program
        + " [--port N] [--address A] [--hardware NAME] [--id TEXT] [--name TEXT]\n"
          "       [--variable NAME=VALUE]... [--drift NAME]... [--function NAME=RETURN]... [--serial]\n"
          "A simulated aREST board (id \"1\", name \"aRest\") for trying Korvane: it reads\n"
          "and answers every request as the aREST library does, and keeps what pins are set to.\n"
          "\n"
          "  --port N               listen on TCP port N (default 8080; 0 picks a free port)\n"
          "  --address A, --bind A  listen on address A (default 127.0.0.1)\n"
          "  --hardware NAME        answer as the newer library (2.9) does on board NAME,\n"
          "                         for example esp8266: every record says \"hardware\": \"NAME\"\n"
          "  --id TEXT, --name TEXT the board's id and name (default \"1\" and \"aRest\")\n"
          "  --variable NAME=VALUE  a variable of the sketch: an integer (21), a float (3.30)\n"
          "                         or a string (led on; \"21\" in double quotes is a string)\n"
          "  --drift NAME           the number variable NAME takes a small random step every second\n"
          "  --function NAME=RETURN a function of the sketch that returns the integer RETURN\n"
          "                         (irc, which returns 1, is always there)\n"
          "  --serial               answer on a new pseudo-terminal, as the library does on a\n"
          "                         serial port, instead of on the network (Linux)\n"
          "  -h, --help             show this text\n"
          "\n"
          "The first line of output is \"Listening on ADDRESS:PORT\" (\"Listening on /dev/pts/N\"\n"
          "with --serial); then one line per request, such as \"GET /digital/4/1 -> 200\".\n"
          "Paths: /  /id  /mode/P/i  /mode/P/o  /digital/P/L  /digital/P  /digital/a\n"
          "       /analog/P/V  /analog/P  /analog/a  /irc?volume=CODE   (P = pin)\n"
          "       /NAME (a variable)  /NAME?params=TEXT (a function)\n"
          "Example: "
        + program
        + " --name kitchen --variable temperature=21 --drift temperature\n"
          "         --variable humidity=40 --function led=1\n";
}
