#pragma once
#include "platform/ApplicationID.h"
#include "platform/KeyStore.h"
#include "store/SealedBox.h"

namespace mulvo {

// The key of the sealed stores, kept in the user's keyring.
struct LoadedKey {
    SealKey key{};
    // False when the keyring could not give back a stored key: the key then
    // serves this run only, and the stores must not replace files on disk that
    // were sealed under the key of an earlier run (see StorePolicy).
    bool stored = false;
};

// What a sealed store may do with a file that is already on disk when it opens.
enum class StorePolicy {
    replaceExisting, // the key is stored: every save writes the file
    keepExisting,    // a key for this run only: an existing file stays untouched
};

namespace HistoryKey {
inline constexpr std::string_view service = applicationID;
inline constexpr std::string_view account = "history-key";
inline constexpr std::string_view label = "Mulvo history key";

// The stored key, or a new one added to the keyring. Never fails: when the
// keyring cannot hold a key, a fresh one serves this run only.
LoadedKey load(KeyStore& keys);

// A fresh random key (demo mode, and the fallback of load).
SealKey random();

inline StorePolicy policy(const LoadedKey& loaded) {
    return loaded.stored ? StorePolicy::replaceExisting : StorePolicy::keepExisting;
}
} // namespace HistoryKey

} // namespace mulvo
