#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "store/HistoryKey.h"
#include "store/SealedFile.h"
#include "store/StoreLock.h"

namespace mulvo {

// A sealed store's file and what this run may do with it. It is replaced on
// save only while this process holds the storage folder's lock and, under a
// key for this run only, only when no file was there; otherwise the store
// works in memory and says why once. A file that was there but could not be
// read is moved aside, not replaced. Used by one thread at a time.
class StoreFile {
public:
    // Takes the folder's lock; `what` names the store in log lines ("history").
    StoreFile(std::filesystem::path file, StorePolicy policy, std::string what);

    const std::filesystem::path& path() const { return file_; }
    // Reads the file through `consume` (see SealedFile::open), then asks
    // `complete` whether the text made a whole store. True when both hold; a
    // file that is there but fails either is noted for prepareSave.
    bool load(const SealKey& key, std::uintmax_t maxBytes, const std::function<bool(std::string_view)>& consume,
              const std::function<bool()>& complete);
    // Before a save: false when the file must stay as it is. Moves an
    // unreadable file aside first; when that fails, the file stays too.
    bool prepareSave();

private:
    void keepInMemory(const std::string& why);

    const std::filesystem::path file_;
    const std::string what_;
    std::shared_ptr<const StoreLock> lock_;
    bool mayReplace_;
    bool unreadable_ = false;
    std::string why_;
    bool toldKeptInMemory_ = false;
};

} // namespace mulvo
