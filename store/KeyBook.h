#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "store/KeyPrint.h"
#include "store/HistoryKey.h"
#include "store/SealedBox.h"
#include "store/SerialWriter.h"
#include "store/StoreFile.h"

namespace mulvo {

// Every key the program has seen, remembered by keyed fingerprint only, stored
// as one sealed box over a JSON array. Not thread-safe: the main thread owns it;
// only the writes handed to its writer thread run elsewhere.
class KeyBook {
public:
    // The file name of the book in the storage folder.
    static constexpr const char* fileName = "keys.sealed";
    // The largest book read: a print takes some 300 bytes, so this holds
    // about 200,000 keys, far more than anyone copies.
    static constexpr std::size_t maxFileBytes = std::size_t{64} << 20;

    // Loads the book from `file`; a missing or unreadable file gives an empty
    // book (an unreadable one is moved aside before the first save), and a
    // record that cannot be decoded is dropped and counted in the log. Under
    // keepExisting (a key for this run only), or while another process holds
    // the storage folder's lock, the book never overwrites the file on disk
    // and works in memory.
    KeyBook(std::filesystem::path file, const SealKey& key, StorePolicy policy);

    const std::vector<KeyPrint>& prints() const { return prints_; }
    const std::filesystem::path& file() const { return store_.path(); }

    // HMAC-SHA256 of the secret's UTF-8 bytes under the book's key, 64 hex digits.
    std::string fingerprint(std::string_view secret) const;
    // Records one sighting and returns the print as it now stands. Does not save.
    KeyPrint saw(std::string_view secret, std::string_view kind, std::string_view masked, Date at);
    // Marks the print with this fingerprint as changed; unknown fingerprints are ignored. Does not save.
    void markChanged(std::string_view fingerprint);
    // Unchanged keys first seen more than `days` days before `now` and seen in the
    // last 30 days, earliest first.
    std::vector<KeyPrint> old(int days, Date now) const;
    // Writes the whole book, sealed, atomically with mode 0600, after the
    // background saves handed over before. False, and logged, when it could
    // not be written or may not replace the file there.
    bool save();
    // Writes the book as it stands now like save(), on the book's writer
    // thread, and returns at once: the main thread never waits for the disk.
    // A failure is logged. The book finishes these writes before it goes.
    void saveInBackground();
    // Returns once the background saves handed over before have been written.
    void waitForSaves() { writer_.flush(); }

    // Decodes a book's plaintext, dropping (and logging the count of) records
    // that do not decode; absent when it is not a JSON array.
    static std::optional<std::vector<KeyPrint>> decode(std::string_view json);
    static std::string encode(const std::vector<KeyPrint>& prints);

private:
    // Used by one thread at a time: the writer, or the caller once it has
    // waited for the writer.
    bool write(const std::vector<KeyPrint>& prints);

    std::vector<KeyPrint> prints_;
    StoreFile store_;
    SealKey key_;
    // Last, so that it finishes its writes before the file and key go.
    SerialWriter writer_;
};

} // namespace mulvo
