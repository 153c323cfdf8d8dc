#pragma once
#include <QObject>

#include "platform/Clock.h"

namespace mulvo {

// Tasks on the Qt event loop of the calling (main) thread.
class QtScheduler final : public Scheduler {
public:
    TimerHandle after(Seconds delay, std::function<void()> task) override;
    TimerHandle every(Seconds interval, std::function<void()> task, Seconds tolerance = Seconds(0)) override;
};

} // namespace mulvo
