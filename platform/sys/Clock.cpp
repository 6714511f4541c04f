/*
 * Supplies the current clock: the installed one, or a shared SystemClock when none is installed.
 * SystemClock reads and sleeps in real time, while ManualClock moves its own millisecond counter
 * and runs the due timers as it goes. The installed pointer is not owned, so a clock must stay
 * alive until it is replaced.
 */
#include "platform/sys/Clock.h"

#include <chrono>
#include <ctime>
#include <thread>

#include "platform/sys/Timers.h"

namespace sys {

namespace {
Clock* installed = nullptr;
SystemClock& systemClock() {
    static SystemClock c;
    return c;
}
}  // namespace

double SystemClock::now() const {
    using namespace std::chrono;
    auto t = system_clock::now();
    std::time_t secs = system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&secs, &local);
    // 1970-01-01 is day 25569 of the serial; the local offset keeps the wall-clock reading.
    double utcDays = double(duration_cast<milliseconds>(t.time_since_epoch()).count()) / 86400000.0;
    // At UTC-3 the offset is -10800 s, or -0.125 day, so 12:00 UTC on 1970-01-02 gives 25570.375,
    // which reads 09:00.
    return 25569.0 + utcDays + double(local.tm_gmtoff) / 86400.0;
}

std::int64_t SystemClock::millis() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SystemClock::wait(std::int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

ManualClock::ManualClock(double start) : start_(start) {}

void ManualClock::advance(std::int64_t ms) {
    const std::int64_t target = ms_ + (ms < 0 ? 0 : ms);
    // Fire each timer at its own due time so that handlers reading the clock see that moment.
    while (true) {
        // Asked again after each round, so a timer started by a handler also fires if it falls due
        // by the target.
        auto due = timers().nextDue();
        if (!due || *due > target) break;
        // An overdue timer runs at the present moment; the clock is not turned back for it.
        if (*due > ms_) ms_ = *due;
        timers().runDue(ms_);
    }
    ms_ = target;
}

// The elapsed time is taken off the start, so now() jumps but millis() and the timers measured on
// it do not.
void ManualClock::setNow(double daySerial) { start_ = daySerial - double(ms_) / 86400000.0; }

Clock& clock() { return installed ? *installed : systemClock(); }

void setClock(Clock* c) { installed = c; }

// The previous clock is saved before the new one goes in, so nested scopes must end in reverse
// order.
ClockScope::ClockScope(Clock& c) : previous_(installed) { installed = &c; }
ClockScope::~ClockScope() { installed = previous_; }

}  // namespace sys
