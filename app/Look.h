#pragma once

#include <QFont>

namespace Look {

// "MS Sans Serif" 8 pt where installed, else the platform's sans at 8 pt.
QFont font();

} // namespace Look
