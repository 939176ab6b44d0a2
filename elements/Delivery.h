#pragma once

// The one switch for event delivery: off while schemas are built and after
// the main window closes, so that setting preset texts raises nothing.
class Delivery
{
public:
    static bool isOn() { return s_on; }
    static void setOn(bool on) { s_on = on; }

private:
    static inline bool s_on = false;
};
