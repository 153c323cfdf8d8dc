/*
 * Decides for each store file whether saves may replace it: the constructor records a busy folder
 * lock or a forbidden replace, load marks a file that is there but unreadable, and prepareSave,
 * called before each save, moves such a file aside or logs once why the store stays in memory.
 */
#include "store/StoreFile.h"

#include "platform/LogSink.h"

namespace mulvo {

StoreFile::StoreFile(std::filesystem::path file, StorePolicy policy, std::string what)
    : file_(std::move(file)),
      what_(std::move(what)),
      lock_(StoreLock::of(file_.parent_path())),
      mayReplace_(SealedFile::mayReplace(file_, policy)) {
    if (lock_->state() == StoreLock::State::busy) {
        keepInMemory("Another process is using the storage folder");
    } else if (!mayReplace_) {
        // A key for this run only must not replace a file sealed under an
        // earlier run's key: that file is the only copy of what it holds.
        keepInMemory("The history key isn't stored");
    }
}

bool StoreFile::load(const SealKey& key, std::uintmax_t maxBytes, const std::function<bool(std::string_view)>& consume,
                     const std::function<bool()>& complete) {
    const SealedFile::Opened opened = SealedFile::open(file_, key, maxBytes, consume);
    const bool read = opened == SealedFile::Opened::yes && complete();
    // A missing file is no loss: only a file that exists yet failed to open or to complete is
    // moved aside later.
    unreadable_ = !read && opened != SealedFile::Opened::missing;
    return read;
}

bool StoreFile::prepareSave() {
    if (!mayReplace_) {
        if (!toldKeptInMemory_) Log::appError(why_);
        toldKeptInMemory_ = true;
        return false;
    }
    if (!unreadable_) return true;
    const std::string name = file_.filename().string();
    if (const auto aside = SealedFile::moveAside(file_)) {
        Log::appError(name + " couldn't be read; kept as " + aside->filename().string());
        unreadable_ = false;
        return true;
    }
    keepInMemory(name + " couldn't be read nor moved aside");
    // keepInMemory has just cleared mayReplace_, so the recursion takes the first branch, logs the
    // reason once and returns false.
    return prepareSave();
}

void StoreFile::keepInMemory(const std::string& why) {
    mayReplace_ = false;
    why_ = why + ", so the " + what_ + " stays in memory and its file is left as it was";
}

} // namespace mulvo
