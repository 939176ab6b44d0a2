#pragma once

#include "link/RequestQueue.h"
#include "pages/log/LogEntry.h"

// The log's row for a request that has ended, whatever it went by (HTTP,
// the echo of "Тест", a serial port), its outcome in the words of the
// limits in `settings`.
LogEntry logEntryFor(const BoardRequest &request, const RequestQueue::Settings &settings);
