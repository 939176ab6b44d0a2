#pragma once

#include <QIcon>

// The window and application icon, resource "ICON0", 16 to 256 pixels.
QIcon korvaneIcon();
