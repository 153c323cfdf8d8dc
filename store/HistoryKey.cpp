/*
 * Loads the key that seals the stores from the keyring; when there is none, it makes a random key
 * with OpenSSL and tries to store it.
 */
#include "store/HistoryKey.h"

#include <algorithm>
#include <openssl/rand.h>
#include <stdexcept>

namespace mulvo::HistoryKey {

namespace {
std::optional<SealKey> readStored(KeyStore& keys) {
    const std::optional<std::string> value = keys.read(service, account);
    // A stored value of any length other than the key's counts as absent, so load makes and adds a
    // fresh key.
    if (!value || value->size() != SealKey{}.size()) return std::nullopt;
    SealKey key;
    std::copy(value->begin(), value->end(), key.begin());
    return key;
}
} // namespace

SealKey random() {
    SealKey key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) throw std::runtime_error("no random source");
    return key;
}

LoadedKey load(KeyStore& keys) {
    if (std::optional<SealKey> stored = readStored(keys)) return {*stored, true};

    const SealKey fresh = random();
    keys.add(service, account, label, std::string_view(reinterpret_cast<const char*>(fresh.data()), fresh.size()));
    // Whatever the keyring holds now wins over the key just made.
    if (std::optional<SealKey> stored = readStored(keys)) return {*stored, true};
    // The keyring gave nothing back, so the fresh key is flagged as not stored and policy keeps
    // existing files.
    return {fresh, false};
}

} // namespace mulvo::HistoryKey
