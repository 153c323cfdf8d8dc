#pragma once
#include "store/Clip.h"
#include "store/HistoryKey.h"
#include "store/HistoryWriter.h"
#include "store/Keep.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace mulvo {

// The history of copies, newest first, and its sealed file. Everything but the
// writer belongs to one thread (the main thread).
class ClipLog {
public:
    // The most clips kept, pinned ones apart.
    static constexpr std::size_t maxItems = 2000;
    // The largest image recorded, in bytes.
    static constexpr std::size_t maxImageBytes = 6000000;
    // The largest history file read. Some 500 images of the largest size
    // (8 MB each once encoded) besides the texts: far beyond a real history,
    // and a bound on what a file planted at the path can make the program
    // allocate.
    static constexpr std::size_t maxFileBytes = std::size_t{4} << 30;

    // Reads the file; a file that cannot be read or opened gives an empty
    // history, and is moved aside before the first save would replace it.
    // Saves only while this process holds the storage folder's lock.
    ClipLog(std::filesystem::path file, const SealKey& key, StorePolicy policy = StorePolicy::replaceExisting);

    // The clips of a sealed history file; absent when it cannot be read, is not
    // sealed under `key` or holds no JSON array. Records that cannot be decoded
    // are left out.
    static std::optional<std::vector<Clip>> read(const std::filesystem::path& file, const SealKey& key);

    const std::vector<Clip>& clips() const { return clips_; }
    // The clip with this id, or null.
    const Clip* find(const Uuid& id) const;
    const std::filesystem::path& url() const { return file_; }

    // Records a copy at the top, in place of an earlier clip with the same
    // content, whose pin and paste count it takes over; then trims. Returns the
    // clip as stored, or absent for an image over maxImageBytes (not recorded).
    std::optional<Clip> add(Clip clip);
    // Changes the first clip with that id; nothing when there is none.
    void update(const Uuid& id, const std::function<void(Clip&)>& change);
    void remove(const Uuid& id);
    void removeAll(bool keepPinned);
    // Removes unpinned clips older than their period at `now`; a secret's
    // period is the shorter of the two.
    void expire(Keep keep, Keep keepSecrets, Date now);

    // Hands a snapshot of the clips to the writer and returns at once.
    void save();
    // Blocks until every save asked for so far has been written.
    void flush();

private:
    // Position of the clip with this id; the number of clips when there is none.
    std::size_t indexOf(const Uuid& id) const;
    void trim();

    const std::filesystem::path file_;
    std::vector<Clip> clips_;
    std::uint64_t generation_ = 0;
    HistoryWriter writer_;
};

} // namespace mulvo
