#pragma once

#include <QString>

// A command line for a POSIX shell (sh, bash, zsh) that has curl repeat one
// of the window's GETs: the same request line, agent and headers, redirects
// followed as the window follows them.
namespace CurlCommand {

QString forUrl(const QString &url);

// `text` as one word of a POSIX shell: in single quotes, each ' as '\''.
QString shellQuoted(const QString &text);

} // namespace CurlCommand
