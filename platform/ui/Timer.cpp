/*
 * Runs at most one system timer, replacing or stopping it whenever the enabled state or interval
 * changes, and hands each firing to the application's dispatcher.
 */
#include "platform/ui/Timer.h"

#include "platform/ui/Application.h"

namespace ui {

Timer::~Timer() {
    if (id_) sys::timers().stop(id_);
}

void Timer::restart() {
    if (id_) sys::timers().stop(id_);
    id_ = 0;
    if (!enabled_ || interval_ <= 0) return;
    id_ = sys::timers().start(interval_, [this] {
        if (OnTimer) application().Dispatch(this, [this] { OnTimer(this); });
    });
}

void Timer::SetEnabled(bool v) {
    enabled_ = v;
    restart();
}

void Timer::SetInterval(int ms) {
    interval_ = ms;
    restart();
}

}  // namespace ui
