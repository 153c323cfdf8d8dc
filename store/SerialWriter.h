#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace mulvo {

// One thread that runs writes one at a time, in the order they were handed
// over, so that a file is never written by two threads and an older snapshot
// never lands after a newer one.
class SerialWriter {
public:
    SerialWriter();
    // Finishes the writes already handed over, then stops.
    ~SerialWriter();
    SerialWriter(const SerialWriter&) = delete;
    SerialWriter& operator=(const SerialWriter&) = delete;

    // Queues a write and returns at once.
    void submit(std::function<void()> write);
    // Returns once every write submitted before the call has run and what it
    // held has been released.
    void flush();

private:
    void run();

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace mulvo
