/*
 * Makes the log row for a finished request, reading the one result that fits its kind. The start
 * time is counted back from now, so the row must be made as soon as the request ends. The settings
 * serve only to word the outcome.
 */
#include "app/RequestLog.h"

#include <QDateTime>

namespace {

// The row's time is when the request started.
QDateTime startedBefore(std::chrono::microseconds elapsed)
{
    // Whole milliseconds, the rest dropped: 1999 microseconds take off 1 ms.
    return QDateTime::currentDateTime().addMSecs(-elapsed.count() / 1000);
}

} // namespace

LogEntry logEntryFor(const BoardRequest &request, const RequestQueue::Settings &settings)
{
    LogEntry entry;
    switch (request.kind()) {
    case BoardRequest::Kind::Get: {
        const Http::Result &result = request.httpResult();
        entry.time = startedBefore(result.elapsed);
        entry.kind = LogEntry::Kind::Exchange;
        entry.url = request.url();
        // A GET that ended before it was started, or whose URL was refused, is marked as not sent.
        entry.sent = request.isStarted() && result.failure != Http::Failure::BadUrl;
        entry.answered = result.opened;
        entry.status = int(result.status);
        entry.outcome = Http::outcomeText(result, settings.http);
        entry.bytes = result.body.size();
        entry.duration = result.elapsed;
        entry.reply = result.body; // shared, not copied
        entry.cut = result.cutAtLimit;
        break;
    }
    // An echo has no URL, status or body, so those fields keep their defaults.
    case BoardRequest::Kind::Probe: {
        const LinkProbe::Result &result = request.probeResult();
        entry.time = startedBefore(result.elapsed);
        entry.kind = LogEntry::Kind::Probe;
        entry.host = result.host;
        entry.address = result.address;
        entry.answered = result.answered();
        entry.outcome = LinkProbe::outcomeText(result, settings.probe);
        entry.duration = result.elapsed;
        break;
    }
    // Logged as an exchange like a GET, but status and sent stay at their defaults.
    case BoardRequest::Kind::Serial: {
        const Serial::Result &result = request.serialResult();
        entry.time = startedBefore(result.elapsed);
        entry.kind = LogEntry::Kind::Exchange;
        entry.url = request.url();
        entry.answered = result.replied;
        entry.outcome = Serial::outcomeText(result, settings.serial);
        entry.bytes = result.reply.size();
        entry.duration = result.elapsed;
        entry.reply = result.reply;
        entry.cut = result.cutAtLimit;
        break;
    }
    }
    return entry;
}
