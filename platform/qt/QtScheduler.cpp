#include "platform/qt/QtScheduler.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QPointer>
#include <QTimer>

namespace mulvo {

namespace {
using Steady = std::chrono::steady_clock;

// Whole milliseconds, rounded up so that a step never ends before its span.
int milliseconds(Seconds span) {
    const double ms = std::ceil(span.count() * 1000.0);
    if (!(ms > 0)) return 0;
    return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

class TimerState final : public TimerHandle::State {
public:
    explicit TimerState(QTimer* timer) : timer_(timer) {}
    void cancel() override {
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
        timer_ = nullptr;
    }
    bool pending() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

TimerHandle start(QObject& parent, Seconds delay, bool repeat, Qt::TimerType type, std::function<void()> task,
                  Seconds longestStep) {
    auto* timer = new QTimer(&parent);
    timer->setTimerType(type);
    if (!(delay > longestStep)) {
        timer->setSingleShot(!repeat);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, task = std::move(task)] {
            if (!repeat) timer->deleteLater();
            task();
        });
        timer->start(milliseconds(delay));
    } else {
        // Longer than one QTimer can count: a chain of steps, the task running
        // only once the whole span has passed. Re-armed before the task runs,
        // so that the task may cancel its own timer.
        timer->setSingleShot(true);
        auto arm = [timer, longestStep](Seconds left) { timer->start(milliseconds(std::min(left, longestStep))); };
        QObject::connect(
            timer, &QTimer::timeout, timer,
            [timer, arm, repeat, delay, left = delay, armed = Steady::now(), task = std::move(task)]() mutable {
                const auto now = Steady::now();
                left -= Seconds(now - armed);
                armed = now;
                if (left > Seconds(0)) return arm(left);
                left = delay;
                if (repeat)
                    arm(left);
                else
                    timer->deleteLater();
                task();
            });
        arm(delay);
    }
    return TimerHandle(std::make_shared<TimerState>(timer));
}
} // namespace

TimerHandle QtScheduler::after(Seconds delay, std::function<void()> task) {
    return start(timers_, delay, false, Qt::PreciseTimer, std::move(task), longestStep_);
}

TimerHandle QtScheduler::every(Seconds interval, std::function<void()> task, Seconds tolerance) {
    // Coarse timers may fire up to 5% of the interval off, which suits a tolerance of that size.
    const Qt::TimerType type = tolerance.count() > 0 ? Qt::CoarseTimer : Qt::PreciseTimer;
    return start(timers_, interval, true, type, std::move(task), longestStep_);
}

} // namespace mulvo
