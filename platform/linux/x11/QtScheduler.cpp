/*
 * Runs tasks through heap QTimers on the calling thread's Qt event loop. start() builds a timer,
 * wires its timeout to the task and wraps it in a TimerState inside the returned TimerHandle. A
 * single-shot timer deletes itself once it fires, and cancel() stops and deletes any timer. The
 * QPointer turns null either way, so pending() then reads false.
 */
#include "platform/linux/x11/QtScheduler.h"

#include <climits>
#include <cmath>

#include <QPointer>
#include <QTimer>

namespace mulvo {

namespace {
// Negative and NaN spans become 0, and spans beyond INT_MAX milliseconds are clamped. For example,
// 0.0004 s gives 0 and 1.2345 s gives 1235.
int milliseconds(Seconds span) {
    const double ms = std::round(span.count() * 1000.0);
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
        // Cleared even when the timer is already gone, so a second cancel does nothing.
        timer_ = nullptr;
    }
    bool pending() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

TimerHandle start(Seconds delay, bool repeat, Qt::TimerType type, std::function<void()> task) {
    // The timer has no parent: it lives until it fires once, or until cancel() when it repeats.
    auto* timer = new QTimer;
    timer->setSingleShot(!repeat);
    timer->setTimerType(type);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, task = std::move(task)] {
        // deleteLater takes effect only back in the event loop, so the task still runs on a live
        // timer.
        if (!repeat) timer->deleteLater();
        task();
    });
    timer->start(milliseconds(delay));
    return TimerHandle(std::make_shared<TimerState>(timer));
}
} // namespace

TimerHandle QtScheduler::after(Seconds delay, std::function<void()> task) {
    return start(delay, false, Qt::PreciseTimer, std::move(task));
}

TimerHandle QtScheduler::every(Seconds interval, std::function<void()> task, Seconds tolerance) {
    // Coarse timers may fire up to 5% of the interval off, which suits a tolerance of that size.
    const Qt::TimerType type = tolerance.count() > 0 ? Qt::CoarseTimer : Qt::PreciseTimer;
    return start(interval, true, type, std::move(task));
}

} // namespace mulvo
