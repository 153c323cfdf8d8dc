#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <time.h>

namespace mulvo {

using Seconds = std::chrono::duration<double>;
using WallTime = std::chrono::system_clock::time_point;
using MonotonicTime = std::chrono::steady_clock::time_point;

// Time as the program sees it: the wall clock for dates shown and stored, the
// monotonic clock for measuring spans.
class Clock {
public:
    virtual ~Clock() = default;
    virtual WallTime now() const = 0;
    virtual MonotonicTime monotonic() const = 0;
};

// The real clocks. Spans are measured on CLOCK_BOOTTIME: it never goes back
// and, unlike steady_clock, counts the time the machine was asleep, so a span
// that must expire (a password pass) does not survive a suspend.
class SystemClock final : public Clock {
public:
    WallTime now() const override { return std::chrono::system_clock::now(); }
    MonotonicTime monotonic() const override {
        timespec boot{};
        ::clock_gettime(CLOCK_BOOTTIME, &boot);
        return MonotonicTime(std::chrono::duration_cast<MonotonicTime::duration>(
            std::chrono::seconds(boot.tv_sec) + std::chrono::nanoseconds(boot.tv_nsec)));
    }
};

// A scheduled task. Copies share the task; dropping every copy does not cancel
// it, so a task may be started and forgotten.
class TimerHandle {
public:
    struct State {
        virtual ~State() = default;
        virtual void cancel() = 0;
        // True until a one-shot task has run or any task was cancelled.
        virtual bool pending() const = 0;
    };

    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // Stops the task; it will not run (again). Harmless when already done.
    void cancel() const {
        if (state_) state_->cancel();
    }
    bool pending() const { return state_ && state_->pending(); }
    explicit operator bool() const { return state_ != nullptr; }

private:
    std::shared_ptr<State> state_;
};

// Runs tasks later on the main thread.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `task` once after `delay` (0 or less: on the next turn of the loop).
    virtual TimerHandle after(Seconds delay, std::function<void()> task) = 0;
    // Runs `task` every `interval` until cancelled. `tolerance` lets the system
    // run it up to that much late to save wake-ups.
    virtual TimerHandle every(Seconds interval, std::function<void()> task, Seconds tolerance = Seconds(0)) = 0;
};

} // namespace mulvo
