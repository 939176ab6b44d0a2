#pragma once

#include <QByteArray>
#include <QString>

// A reply's bytes as the reply box shows them: in the system's 8-bit
// encoding (UTF-8 on Linux, the ANSI code page on Windows).
namespace ReplyText {

// The text of `bytes`, whole.
QString decode(QByteArrayView bytes);

// The text of `bytes`, or, when that is longer than `limit` characters, its
// first limit - 1 characters and "…", never half a character; `cut` tells
// which. Only the head that can be shown is decoded.
QString head(const QByteArray &bytes, qsizetype limit, bool *cut);

} // namespace ReplyText
