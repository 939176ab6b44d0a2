/*
 * Defines the logging category, with warnings as its default threshold.
 */
#include "link/BoardLog.h"

Q_LOGGING_CATEGORY(lcBoard, "korvane.board", QtWarningMsg)
