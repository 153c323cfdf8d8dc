/*
 * Keeps the key prints in memory, loads them once from a sealed file at construction, and writes
 * them back whole through SealedFile, either directly or as a snapshot queued on the serial
 * writer. Lookups by fingerprint are linear scans over prints_, and save() drains queued writes
 * before its own, so an older snapshot never lands after a newer one.
 */
#include "store/KeyBook.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/LogSink.h"
#include "store/Hmac.h"
#include "store/SealedFile.h"

namespace mulvo {

namespace {

// Compared strictly in old(): a key last seen exactly 30 days before now no longer counts.
constexpr double lastSeenWindowSeconds = 2592000; // 30 days: keys unseen for longer are out of use

double secondsBetween(Date from, Date to) { return (to - from).count(); }

} // namespace

KeyBook::KeyBook(std::filesystem::path file, const SealKey& key, StorePolicy policy)
    : store_(std::move(file), policy, "key book"),
      key_(key) {
    // Decrypted as it is read: the file is held once, as plaintext, and no
    // more than maxFileBytes of it.
    std::string plaintext;
    store_.load(
        key_, maxFileBytes,
        [&](std::string_view piece) {
            // Each piece is appended; the whole plaintext is decoded only in the finishing
            // callback.
            plaintext += piece;
            return true;
        },
        [&] {
            std::optional<std::vector<KeyPrint>> decoded = decode(plaintext);
            // prints_ stays empty unless decoding succeeds; the return value reports that outcome
            // to the store.
            if (decoded) prints_ = std::move(*decoded);
            return decoded.has_value();
        });
}

std::string KeyBook::fingerprint(std::string_view secret) const {
    return Hmac::sha256Hex(std::string_view(reinterpret_cast<const char*>(key_.data()), key_.size()), secret);
}

KeyPrint KeyBook::saw(std::string_view secret, std::string_view kind, std::string_view masked, Date at) {
    const std::string print = fingerprint(secret);
    const auto found =
        std::find_if(prints_.begin(), prints_.end(), [&](const KeyPrint& p) { return p.fingerprint == print; });
    // A known secret only updates lastSeen and the count; kind and masked keep their
    // first-sighting values.
    if (found != prints_.end()) {
        found->lastSeen = at;
        ++found->times;
        return *found;
    }
    // A new print starts with both dates at `at`, one sighting and changed false.
    prints_.push_back(KeyPrint{print, std::string(kind), std::string(masked), at, at, 1, false});
    return prints_.back();
}

void KeyBook::markChanged(std::string_view fingerprint) {
    const auto found =
        std::find_if(prints_.begin(), prints_.end(), [&](const KeyPrint& p) { return p.fingerprint == fingerprint; });
    if (found != prints_.end()) found->changed = true;
}

std::vector<KeyPrint> KeyBook::old(int days, Date now) const {
    // Example: days 90 gives 7,776,000 s; a key first seen 100 days ago and last seen 10 days ago
    // is kept, one last seen 40 days ago is not.
    const double limit = static_cast<double>(days) * 86400.0;
    std::vector<KeyPrint> kept;
    for (const KeyPrint& print : prints_) {
        if (print.changed) continue;
        if (secondsBetween(print.firstSeen, now) > limit && secondsBetween(print.lastSeen, now) < lastSeenWindowSeconds)
            kept.push_back(print);
    }
    // Stable, so prints with equal firstSeen stay in book order.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const KeyPrint& a, const KeyPrint& b) { return a.firstSeen < b.firstSeen; });
    return kept;
}

bool KeyBook::save() {
    writer_.flush();
    return write(prints_);
}

void KeyBook::saveInBackground() {
    // Captures a copy of prints_, so the main thread may keep changing the book while the writer
    // seals the snapshot.
    writer_.submit([this, prints = prints_] { write(prints); });
}

bool KeyBook::write(const std::vector<KeyPrint>& prints) {
    if (!store_.prepareSave()) return false;
    switch (SealedFile::save(store_.path(), key_, [&prints](const SealedFile::Sink& sink) { sink(encode(prints)); })) {
    case SealedFile::Saved::notSealed: Log::appError("The key book couldn't be sealed"); return false;
    case SealedFile::Saved::notWritten:
        Log::appError("The key book couldn't be saved to " + store_.path().string());
        return false;
    case SealedFile::Saved::yes: break;
    }
    return true;
}

std::optional<std::vector<KeyPrint>> KeyBook::decode(std::string_view json) {
    // Without exceptions, invalid JSON yields a discarded value, which is not an array, so the
    // result is absent.
    const auto array = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!array.is_array()) return std::nullopt;
    std::vector<KeyPrint> prints;
    prints.reserve(array.size());
    for (const auto& record : array)
        if (auto print = KeyPrint::fromJson(record)) prints.push_back(std::move(*print));
    if (prints.size() < array.size())
        Log::appError("The key book held " + std::to_string(array.size() - prints.size()) +
                      " unreadable record(s); they were left out");
    return prints;
}

std::string KeyBook::encode(const std::vector<KeyPrint>& prints) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const KeyPrint& print : prints) array.push_back(print.toJson());
    // Compact output; invalid UTF-8 in a string is replaced rather than throwing, so a bad kind or
    // masked value cannot stop the save.
    return array.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace mulvo
