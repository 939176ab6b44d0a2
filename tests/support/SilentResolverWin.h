#pragma once

// A Windows process cannot point the system's name service elsewhere, so on
// Windows the silent name server is never there and its cases skip.

#include <QTest>

class SilentResolver
{
public:
    SilentResolver() = default;
    SilentResolver(const SilentResolver &) = delete;
    SilentResolver &operator=(const SilentResolver &) = delete;
    bool ready() const { return false; }
};

// A name that only the name server knows.
inline constexpr char kNameOnlyDnsKnows[] = "board.korvane.test";

#define ENTER_SILENT_RESOLVER()                                                                                        \
    SilentResolver resolver_;                                                                                          \
    if (!resolver_.ready())                                                                                            \
        QSKIP("no name server of its own on Windows");
