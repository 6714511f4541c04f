/*
 * Checks that a wait under the manual clock moves that clock forward instead of sleeping, fires
 * the timers that fall due on the way, and does nothing for a pause of zero or less. The clock is
 * installed through a scope object declared after it, so the scope ends before the clock it refers
 * to is destroyed.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Timers.h"
#include "tests/support/LoopbackServer.h"

namespace {

// A run that pauses between two requests to a peer, as the polling clients do between attempts.
TEST(SysClockWait, APauseBetweenTwoRequestsIsInstantUnderTheTestClock) {
    sys::ManualClock clock{46000.0};
    sys::ClockScope scope{clock};
    zvtest::LoopbackServer peer;
    // http.get blocks the test's thread, so the peer answers from another one and seen needs the
    // lock.
    std::mutex m;
    std::vector<std::int64_t> seen;  // the installed clock at each request, as the peer receives it
    peer.handle("GET", "/status", [&](const zvtest::Request&) {
        std::lock_guard<std::mutex> lock(m);
        seen.push_back(sys::clock().millis());
        return zvtest::Reply{200, "ok"};
    });
    int ticks = 0;
    // Within a pause of 5000 ms this fires at 2000 and 4000; the next firing would be at 6000.
    const auto timer = sys::timers().start(2000, [&] { ++ticks; });

    net::HttpClient http;
    // The steady clock measures real time, which the manual clock does not touch.
    const auto wallStart = std::chrono::steady_clock::now();
    EXPECT_EQ(http.get(peer.url() + "/status").status, 200);
    sys::wait(5000);
    EXPECT_EQ(http.get(peer.url() + "/status").status, 200);
    const auto wall = std::chrono::steady_clock::now() - wallStart;
    // The handler refers to the local ticks, so it must not outlive the test.
    sys::timers().stop(timer);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1] - seen[0], 5000);
    EXPECT_EQ(ticks, 2) << "the timers due during the pause fire on the way";
    EXPECT_LT(wall, std::chrono::seconds(2)) << "the pause took wall time";
}

TEST(SysClockWait, OnlyPositivePausesMoveTheTestClock) {
    sys::ManualClock clock{46000.0};
    sys::ClockScope scope{clock};
    const struct {
        std::int64_t ms;
        std::int64_t moved;
    } cases[] = {{0, 0}, {-300, 0}, {1, 1}, {86400000, 86400000}};
    for (const auto& c : cases) {
        const std::int64_t before = clock.millis();
        const double dayBefore = clock.now();
        sys::wait(c.ms);
        EXPECT_EQ(clock.millis() - before, c.moved) << c.ms;
        // A day is 86400000 ms, so the last case moves the serial by 1.0. One millisecond is about
        // 1.16e-8 of a day, so the tolerance still notices it.
        EXPECT_NEAR(clock.now() - dayBefore, double(c.moved) / 86400000.0, 1e-9) << c.ms;
    }
    sys::SystemClock real;
    const std::int64_t before = real.millis();
    real.wait(-5);  // nothing to wait
    real.wait(0);
    EXPECT_LT(real.millis() - before, 1000);
}

}  // namespace
