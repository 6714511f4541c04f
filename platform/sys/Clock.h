#pragma once
// Time as a service: everything that needs "now" or a delay asks the installed clock, so a test can
// put the clock where it wants and no test ever sleeps.
#include <cstdint>

namespace sys {

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time as a day serial (days since 1899-12-30, fraction = time of day).
    virtual double now() const = 0;
    // Milliseconds on a monotonic scale; only differences mean something.
    virtual std::int64_t millis() const = 0;
    // Lets `ms` milliseconds pass: the system clock blocks the calling thread that long, the manual
    // clock moves on at once (firing the timers due on the way). Negative waits nothing.
    virtual void wait(std::int64_t ms) = 0;
};

class SystemClock : public Clock {
public:
    double now() const override;
    std::int64_t millis() const override;
    void wait(std::int64_t ms) override;
};

// A clock that moves only when told to. Advancing it fires the timers that fall due on the way, each at
// its own due time, in order.
class ManualClock : public Clock {
public:
    explicit ManualClock(double start = 46000.5);
    double now() const override { return start_ + double(ms_) / 86400000.0; }
    std::int64_t millis() const override { return ms_; }
    void advance(std::int64_t ms);
    void wait(std::int64_t ms) override { advance(ms); }
    void setNow(double daySerial);

private:
    double start_;
    std::int64_t ms_ = 0;
};

Clock& clock();
// Installs a clock (not owned); nullptr goes back to the system clock.
void setClock(Clock* c);
// A pause of the caller through the installed clock (what the original did with Sleep): real under
// the system clock, instant under a manual one. Module code never sleeps any other way.
inline void wait(std::int64_t ms) { clock().wait(ms); }

// Installs a clock for the life of a scope.
class ClockScope {
public:
    explicit ClockScope(Clock& c);
    ~ClockScope();
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    Clock* previous_;
};

}  // namespace sys
