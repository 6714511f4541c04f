#pragma once
// The queue behind every timer: a timer is due when the installed clock has moved its interval past the
// moment it was started. Nothing runs by itself; the queue fires when the application processes its
// messages or a manual clock is advanced.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace sys {

class TimerQueue {
public:
    using Id = int;
    // Starts a periodic timer; the first firing is interval ms from now.
    Id start(std::int64_t intervalMs, std::function<void()> onTimer);
    void stop(Id id);
    bool active(Id id) const { return entries_.count(id) != 0; }
    std::optional<std::int64_t> nextDue() const;
    // Fires every timer due at `nowMs` (once each); returns how many fired.
    int runDue(std::int64_t nowMs);
    int runDue();

private:
    struct Entry {
        std::int64_t interval;
        std::int64_t due;
        std::function<void()> onTimer;
    };
    std::map<Id, Entry> entries_;
    Id next_ = 1;
};

TimerQueue& timers();

}  // namespace sys
