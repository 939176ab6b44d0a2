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

    // StreamToText: a text longer than `characters` comes out as its first
    // characters and "…", that many in all; only those are decoded.
    void setTextLimit(qsizetype characters) { m_textLimit = characters; }

    Event onResult;
    // After onResult, for a text that was cut: the stream's size in bytes.
    Event onCut;
    void doConvert(const Value &value);

    // Letters folded to lower case, read from the left, value * 16 + digit in
    // 32 bits, stopping at the first character that is no hex digit.
    static quint32 hexToInteger(const QString &text);

    // The text of `bytes`, or, when that is longer than `limit` characters,
    // its first limit - 1 and "…"; `cut` tells which.
    static QString streamToText(const QByteArray &bytes, qsizetype limit, bool *cut);

private:
    Mode m_mode;
    qsizetype m_textLimit = -1;
};
