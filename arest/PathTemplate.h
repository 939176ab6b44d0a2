#pragma once

#include <QString>
#include <QStringList>

// Fills the numbered placeholders %1 .. %n of a template, as every request
// path and the base URL are made:
// - "%%" comes out as one "%" and never starts a placeholder;
// - values[k-1] replaces every %k not followed by a digit of the template
//   (the %1 in %10 stays), k = 1, 2, ... in turn, one pass each;
// - a value is inserted literally and not scanned again in its own pass, but
//   later passes do scan it; a digit that begins a value does not count as
//   the placeholder's own.
// Nothing is trimmed, escaped or checked.
namespace PathTemplate {

// No pass grows the text past this many characters: values holding
// placeholders of later passes would multiply it pass by pass. It is far
// more than any box shows.
inline constexpr qsizetype kMaxLength = qsizetype(1) << 20;

QString fill(const QString &mask, const QStringList &values);

} // namespace PathTemplate
