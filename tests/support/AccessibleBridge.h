#pragma once

#include <QAccessible>
#include <QTest>

// In a test's initTestCase(): waits for Qt's bridge to assistive technology
// where the test was started with one (with_bridge.sh sets KORVANE_BRIDGE),
// and skips the test where there is none, as offscreen and under Wine, since
// Qt sends accessible events only through a live bridge.
#define REQUIRE_ACCESSIBLE_BRIDGE()                                                                                    \
    do {                                                                                                               \
        if (qEnvironmentVariableIsSet("KORVANE_BRIDGE"))                                                               \
            QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);                                                  \
        if (!QAccessible::isActive())                                                                                  \
            QSKIP("Qt sends accessible events only where its bridge is live (X with an accessibility bus)");           \
    } while (false)
