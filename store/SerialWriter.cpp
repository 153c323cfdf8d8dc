/*
 * Runs submitted writes one by one on a single background thread, in submission order; all callers
 * and the thread share one mutex and one condition variable, which wakes the thread for work and
 * wakes flush callers after each write.
 */
#include "store/SerialWriter.h"

namespace mulvo {

SerialWriter::SerialWriter() : thread_([this] { run(); }) {}

SerialWriter::~SerialWriter() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void SerialWriter::submit(std::function<void()> write) {
    {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(write));
    }
    changed_.notify_all();
}

void SerialWriter::flush() {
    std::unique_lock guard(lock_);
    // An empty queue alone is not enough: the thread pops a write before running it, and busy_
    // stays set until that write has finished and been released.
    changed_.wait(guard, [this] { return queue_.empty() && !busy_; });
}

void SerialWriter::run() {
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return; // stopping, and nothing left to write
        std::function<void()> write = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        guard.unlock();
        write();
        write = nullptr; // release the snapshot before flush() returns
        guard.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

} // namespace mulvo
