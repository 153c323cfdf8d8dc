#pragma once
#include "store/Clip.h"
#include "store/HistoryKey.h"
#include "store/SerialWriter.h"
#include "store/StoreFile.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace mulvo {

// The history's background writer: one thread that seals and writes whole
// snapshots in the order they were handed over, never an older generation
// over a newer one.
class HistoryWriter {
public:
    HistoryWriter(std::filesystem::path file, const SealKey& key, StorePolicy policy);
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Queues a snapshot and returns at once. Images are shared, not copied.
    void submit(std::vector<Clip> snapshot, std::uint64_t generation);
    // Returns once every snapshot submitted before the call has been handled.
    void flush() { thread_.flush(); }
    // The file, for the first load: before any submit, on the caller's thread.
    StoreFile& file() { return file_; }

private:
    // Seals and writes a snapshot newer than the last one handled; an older
    // one, or any while the file must stay as it is, is neither encoded nor sealed.
    void handle(const std::vector<Clip>& clips, std::uint64_t generation);

    const SealKey key_;
    // Touched by the writer thread only once the first snapshot is handed over.
    StoreFile file_;
    // The writer thread's own.
    std::uint64_t written_ = 0;

    // Last, so that it finishes the snapshots handed over before the rest goes.
    SerialWriter thread_;
};

} // namespace mulvo
