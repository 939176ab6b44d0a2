#pragma once

#include "Event.h"

#include <QString>

// Turns one kind of value into another.
class THIConvertor
{
public:
    enum class Mode {
        StreamToText, // body bytes to text in the locale's encoding; no stream, no result
        HexToInteger, // see hexToInteger()
    };

    explicit THIConvertor(Mode mode) : m_mode(mode) {}

    Event onResult;
    void doConvert(const Value &value);

    // Letters folded to lower case, read from the left, value * 16 + digit in
    // 32 bits, stopping at the first character that is no hex digit.
    static quint32 hexToInteger(const QString &text);

private:
    Mode m_mode;
};
