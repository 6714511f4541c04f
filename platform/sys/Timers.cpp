/*
 * Keeps periodic timers by id and fires those that are due when runDue is called, on the caller's
 * thread.
 */
#include "platform/sys/Timers.h"

#include <vector>

#include "platform/sys/Clock.h"

namespace sys {

TimerQueue::Id TimerQueue::start(std::int64_t intervalMs, std::function<void()> onTimer) {
    // At least 1 ms, so a fired timer's next due time lies past the current one.
    if (intervalMs < 1) intervalMs = 1;
    Id id = next_++;
    entries_[id] = Entry{intervalMs, clock().millis() + intervalMs, std::move(onTimer)};
    return id;
}

void TimerQueue::stop(Id id) { entries_.erase(id); }

std::optional<std::int64_t> TimerQueue::nextDue() const {
    std::optional<std::int64_t> best;
    for (auto& [id, e] : entries_)
        if (!best || e.due < *best) best = e.due;
    return best;
}

int TimerQueue::runDue(std::int64_t nowMs) {
    // The ids are gathered first because handlers may start or stop timers; one started meanwhile
    // waits for the next call.
    std::vector<Id> due;
    for (auto& [id, e] : entries_)
        if (e.due <= nowMs) due.push_back(id);
    int fired = 0;
    for (Id id : due) {
        auto it = entries_.find(id);
        if (it == entries_.end()) continue;  // stopped by an earlier handler
        // A late queue fires once, not once per missed interval, as a window timer does.
        it->second.due = nowMs + it->second.interval;
        // A copy, since a handler that stops its own timer destroys the stored function while
        // running.
        auto handler = it->second.onTimer;
        ++fired;
        handler();
    }
    return fired;
}

int TimerQueue::runDue() { return runDue(clock().millis()); }

TimerQueue& timers() {
    static TimerQueue q;
    return q;
}

}  // namespace sys
