#pragma once

#include <QString>

// Text a board or a file gave us, as a table cell shows it: control and
// formatting characters (a line break, a right-to-left override) written as
// \uXXXX, so that no name can hide or reorder what stands beside it, and a
// long text cut to its head and "…".
namespace ShownText {

inline constexpr qsizetype kMaxShown = 64;

QString escaped(const QString &text, qsizetype limit = kMaxShown);

} // namespace ShownText
