#pragma once

#include <QIcon>

// The window and application icon, resource "ICON0".
QIcon korvaneIcon();
