#pragma once

#include <QLoggingCategory>

// One line per exchange and per probe, for when a board misbehaves. Off by
// default; QT_LOGGING_RULES="korvane.board=true" turns it on. Warnings are on.
Q_DECLARE_LOGGING_CATEGORY(lcBoard)
