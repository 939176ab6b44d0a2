/*
 * Turns the text of a declared variable into a typed value and writes such values back as JSON.
 * Sketch::variable() tries the kinds from strict to loose: quoted string, integer, float, then
 * plain string. SketchJson::value() goes the other way by the stored kind, with `newer` choosing
 * between the two libraries' formats.
 */
#include "tools/board/Sketch.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

Sketch::Sketch()
    : functions {{"irc", 1}}
{ }

std::optional<Sketch::Variable> Sketch::variable(std::string name, std::string_view value)
{
    Variable v;
    v.name = std::move(name);
    // The size test keeps a lone quote from being both opening and closing; it ends as a plain
    // string.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        v.kind = Variable::Kind::String;
        v.text = value.substr(1, value.size() - 2);
        return v;
    }
    // from_chars takes no "+"; a sketch's literal may have one.
    const std::string_view number = value.starts_with('+') ? value.substr(1) : value;
    const char *begin = number.data();
    const char *end = number.data() + number.size();
    const bool signedTwice = value.starts_with('+') && (number.starts_with('-') || number.starts_with('+'));
    if (!number.empty() && !signedTwice) {
        std::int32_t integer = 0;
        // Reaching the end means that the whole text is an integer, even when it does not fit:
        // 2147483648 gets there with an error and is refused. 2.5 stops at the point and goes on
        // to the float test.
        if (const auto [at, error] = std::from_chars(begin, end, integer); at == end) {
            if (error != std::errc())
                return std::nullopt; // an integer no int holds
            v.kind = Variable::Kind::Int;
            v.integer = integer;
            return v;
        }
        double real = 0;
        const auto [at, error] = std::from_chars(begin, end, real);
        // from_chars also reads "inf" and "nan"; having no point or exponent, they stay strings.
        // 1e39 fits a double but no float, so it is refused below.
        if (at == end && number.find_first_of(".eE") != number.npos) {
            if (error != std::errc() || !std::isfinite(real) || std::fabs(real) > std::numeric_limits<float>::max())
                return std::nullopt;
            v.kind = Variable::Kind::Float;
            v.real = float(real);
            return v;
        }
    }
    v.kind = Variable::Kind::String;
    v.text = value;
    return v;
}

bool Sketch::goodName(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned, so that UTF-8 bytes from 0x80 up pass even where char is signed.
        // Unlike goodText(), this refuses the space too.
        if (byte <= ' ' || byte == 0x7F || c == '/' || c == '"' || c == '\\')
            return false;
    }
    return true;
}

bool Sketch::goodText(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < ' ' || byte == 0x7F)
            return false;
    }
    return true;
}

// Null if there is none; with duplicates the first declared wins. The pointer goes into the
// vector, so adding variables can invalidate it.
const Sketch::Variable *Sketch::findVariable(std::string_view name) const
{
    for (const auto &v : variables) {
        if (v.name == name)
            return &v;
    }
    return nullptr;
}

Sketch::Variable *Sketch::findVariable(std::string_view name)
{
    return const_cast<Variable *>(std::as_const(*this).findVariable(name));
}

std::string SketchJson::quoted(std::string_view text, bool newer)
{
    std::string out = "\"";
    for (const char c : text) {
        if (newer && (c == '"' || c == '\\'))
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string SketchJson::value(const Sketch::Variable &variable, bool newer)
{
    switch (variable.kind) {
    case Sketch::Variable::Kind::Int: return std::to_string(variable.integer);
    case Sketch::Variable::Kind::Float: {
        // 1.5 becomes "1.50" for the newer and " 1.50" for the older.
        char text[64];
        // dtostrf(value, 5, 2) on the older, two decimals on the newer.
        std::snprintf(text, sizeof text, newer ? "%.2f" : "%5.2f", double(variable.real));
        return text;
    }
    case Sketch::Variable::Kind::String: break;
    }
    return quoted(variable.text, newer);
}
