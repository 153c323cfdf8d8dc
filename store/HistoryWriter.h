#pragma once
#include "store/Clip.h"
#include "store/HistoryKey.h"
#include "store/StoreFile.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace mulvo {

// The history's background writer: one thread that seals and writes whole
// snapshots in the order they were handed over, never an older generation
// over a newer one.
class HistoryWriter {
public:
    HistoryWriter(std::filesystem::path file, const SealKey& key, StorePolicy policy);
    // Finishes the snapshots already handed over, then stops.
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Queues a snapshot and returns at once. Images are shared, not copied.
    void submit(std::vector<Clip> snapshot, std::uint64_t generation);
    // Returns once every snapshot submitted before the call has been handled.
    void flush();
    // The file, for the first load: before any submit, on the caller's thread.
    StoreFile& file() { return file_; }

private:
    struct Task {
        std::vector<Clip> clips;
        std::uint64_t generation;
    };

    void run();
    // Seals and writes a snapshot newer than the last one handled; an older
    // one, or any while the file must stay as it is, is neither encoded nor sealed.
    void handle(const Task& task);

    const SealKey key_;
    // Touched by the writer thread only once the first snapshot is handed over.
    StoreFile file_;

    std::mutex queueLock_;
    std::condition_variable queueChanged_;
    std::deque<Task> queue_;
    bool busy_ = false;
    bool stopping_ = false;

    // The writer thread's own.
    std::uint64_t written_ = 0;

    std::thread thread_;
};

} // namespace mulvo
