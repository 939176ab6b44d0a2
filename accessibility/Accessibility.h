#pragma once

// Puts our accessible interfaces in place of Qt's for the widgets that need
// them: every QLineEdit and QTabBar. Call once after the QApplication is made
// and before any window is built: an object's interface is chosen the first
// time one is asked for, and kept.
void installAccessibility();
