/*
 * Drives the timer queue with a manual clock, so intervals pass by advancing the clock and not by
 * sleeping. Handlers run inside advance, in order of due time, with the clock set to that time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/sys/Clock.h"
#include "platform/sys/Timers.h"

namespace {

// The destructor body stops the listed timers while clock and scope still exist, as members are
// destroyed after it.
struct SysTimers : ::testing::Test {
    sys::ManualClock clock{46000.0};
    sys::ClockScope scope{clock};
    std::vector<sys::TimerQueue::Id> ids;
    ~SysTimers() override {
        for (auto id : ids) sys::timers().stop(id);
    }
};

TEST_F(SysTimers, FiresOnceWhenItsIntervalHasPassedAndNotBefore) {
    int fired = 0;
    ids.push_back(sys::timers().start(6000, [&] { ++fired; }));
    clock.advance(5999);
    EXPECT_EQ(fired, 0);
    clock.advance(1);
    EXPECT_EQ(fired, 1);
    // Timers repeat: the second firing is due at 12000, and this stops at 11999.
    clock.advance(5999);
    EXPECT_EQ(fired, 1);
}

TEST_F(SysTimers, EachFiringSeesItsOwnDueTimeOnTheClock) {
    std::vector<std::int64_t> seen;
    ids.push_back(sys::timers().start(100, [&] { seen.push_back(clock.millis()); }));
    // The minus sign marks this timer's entries, so -250 falls between 200 and 300 of the other.
    ids.push_back(sys::timers().start(250, [&] { seen.push_back(-clock.millis()); }));
    clock.advance(300);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{100, 200, -250, 300}));
}

TEST_F(SysTimers, AStoppedTimerNoLongerFiresAndAHandlerMayStopItself) {
    int fired = 0;
    // Declared before start so that the handler, which captures it by reference, sees the id
    // assigned afterwards.
    sys::TimerQueue::Id id = 0;
    id = sys::timers().start(10, [&] {
        ++fired;
        sys::timers().stop(id);
    });
    clock.advance(100);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(sys::timers().active(id));
}

TEST_F(SysTimers, ManualClockMovesTheDaySerial) {
    // Six hours are a quarter of a day, hence 46000.25.
    clock.advance(6 * 3600 * 1000);
    EXPECT_DOUBLE_EQ(clock.now(), 46000.25);
    clock.setNow(45000.5);
    EXPECT_DOUBLE_EQ(sys::clock().now(), 45000.5);
}

TEST(SysClock, SystemClockReadsTodayAsADaySerial) {
    sys::SystemClock c;
    // 2020-01-01 is day 43831; anything later and before 2100 is a sane reading.
    EXPECT_GT(c.now(), 43831.0);
    // Day 73051 is 2100-01-01.
    EXPECT_LT(c.now(), 73051.0);
}

}  // namespace
