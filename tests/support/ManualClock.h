#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/Clock.h"

namespace mulvo::test {

// A clock that moves only when told, and a scheduler on it: advance() runs the
// tasks that fall due, in order of their due time (then of scheduling), each
// with the clock set to its due time. Delays of an hour take no real time.
class ManualClock final : public Clock, public Scheduler {
public:
    explicit ManualClock(WallTime start = WallTime(std::chrono::seconds(1'700'000'000))) : wallStart_(start) {}

    WallTime now() const override { return wallStart_ + std::chrono::duration_cast<WallTime::duration>(elapsed_); }
    MonotonicTime monotonic() const override {
        return MonotonicTime(std::chrono::duration_cast<MonotonicTime::duration>(elapsed_));
    }

    TimerHandle after(Seconds delay, std::function<void()> task) override {
        return add(delay, Seconds(0), std::move(task));
    }
    TimerHandle every(Seconds interval, std::function<void()> task, Seconds = Seconds(0)) override {
        return add(interval, interval, std::move(task));
    }

    // Moves time forward by `span`, running every task that falls due.
    void advance(Seconds span) {
        const Seconds target = elapsed_ + (span > Seconds(0) ? span : Seconds(0));
        while (!queue_.empty() && queue_.begin()->first.first <= target) {
            auto node = queue_.extract(queue_.begin());
            std::shared_ptr<Entry> entry = node.mapped();
            elapsed_ = node.key().first;
            if (!entry->live) continue;
            if (entry->interval > Seconds(0))
                queue_.emplace(Key{elapsed_ + entry->interval, nextOrder_++}, entry);
            else
                entry->live = false;
            auto task = entry->task; // the task may cancel itself
            task();
        }
        elapsed_ = target;
    }
    // Sets the wall clock, as the user may, without moving monotonic time.
    void setWallClock(WallTime time) { wallStart_ = time - std::chrono::duration_cast<WallTime::duration>(elapsed_); }
    // Runs what is due now (tasks scheduled with no delay).
    void runPending() { advance(Seconds(0)); }
    // Tasks that will still run.
    std::size_t pendingCount() const {
        std::size_t n = 0;
        for (const auto& [key, entry] : queue_) n += entry->live ? 1 : 0;
        return n;
    }

private:
    struct Entry final : TimerHandle::State {
        std::function<void()> task;
        Seconds interval{0};
        bool live = true;
        void cancel() override { live = false; }
        bool pending() const override { return live; }
    };
    using Key = std::pair<Seconds, std::uint64_t>;

    TimerHandle add(Seconds delay, Seconds interval, std::function<void()> task) {
        auto entry = std::make_shared<Entry>();
        entry->task = std::move(task);
        entry->interval = interval;
        queue_.emplace(Key{elapsed_ + (delay > Seconds(0) ? delay : Seconds(0)), nextOrder_++}, entry);
        return TimerHandle(entry);
    }

    WallTime wallStart_;
    Seconds elapsed_{0};
    std::uint64_t nextOrder_ = 0;
    std::multimap<Key, std::shared_ptr<Entry>> queue_;
};

} // namespace mulvo::test
