#pragma once
// A timer component over the system timer queue: it fires when the application processes its messages
// or the test clock is advanced past its interval.
#include "platform/sys/Timers.h"
#include "platform/ui/Component.h"

namespace ui {

class Timer : public Component {
public:
    explicit Timer(Component* owner = nullptr) : Component(owner) {}
    ~Timer() override;
    std::string ClassName() const override { return "TTimer"; }
    bool Enabled() const { return enabled_; }
    // Enabling (re)starts the interval.
    void SetEnabled(bool v);
    int Interval() const { return interval_; }
    void SetInterval(int ms);
    NotifyEvent OnTimer;

private:
    void restart();
    bool enabled_ = false;  // off until enabled, as module code sets it when it is needed
    int interval_ = 1000;
    sys::TimerQueue::Id id_ = 0;
};

}  // namespace ui
