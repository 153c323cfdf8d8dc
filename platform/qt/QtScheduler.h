#pragma once
#include <climits>

#include <QObject>

#include "platform/Clock.h"

namespace mulvo {

// Tasks on the Qt event loop of the calling (main) thread.
// QTimer counts in int milliseconds (about 24.8 days); a longer delay runs as a
// chain of steps, never early.
class QtScheduler final : public Scheduler {
public:
    // `longestStep` is the longest single QTimer run; tests shorten it.
    explicit QtScheduler(Seconds longestStep = Seconds(INT_MAX / 1000.0)) : longestStep_(longestStep) {}
    TimerHandle after(Seconds delay, std::function<void()> task) override;
    TimerHandle every(Seconds interval, std::function<void()> task, Seconds tolerance = Seconds(0)) override;

private:
    Seconds longestStep_;
    // Parent of every pending timer: those still waiting go with the scheduler.
    QObject timers_;
};

} // namespace mulvo
