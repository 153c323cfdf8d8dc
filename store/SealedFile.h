#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "store/HistoryKey.h"
#include "store/SealedBox.h"

namespace mulvo::SealedFile {

// Whether a sealed store may replace `file`: always under a stored key; under a
// key for this run only, only when no file is there (nor may be).
bool mayReplace(const std::filesystem::path& file, StorePolicy policy);

// Takes the plaintext in pieces, in order.
using Sink = std::function<void(std::string_view)>;

enum class Saved { yes, notSealed, notWritten };
// Seals the text that `encode` hands its sink, piece by piece, under `key`
// with a fresh nonce, and writes it atomically with mode 0600, creating the
// folder first (mode 0700). The text is made inside the guard, so a failure
// (an exception) while making it counts as not sealed, and the file stays.
Saved save(const std::filesystem::path& file, const SealKey& key, const std::function<void(const Sink&)>& encode);

enum class Opened {
    yes,
    missing,    // no file there
    unreadable, // something is there that this key and reader cannot open
};
// Reads and decrypts the file in pieces, handing each piece of plaintext to
// `consume` before the box is authenticated: only `yes` vouches for what
// `consume` got, and on any other answer the caller drops it. `consume`
// returns false when the text cannot be what it expects, which ends the read
// as unreadable. Regular files of at most `maxBytes` only; the open never blocks.
Opened open(const std::filesystem::path& file, const SealKey& key, std::uintmax_t maxBytes,
            const std::function<bool(std::string_view)>& consume);

// Renames an unreadable file to `<name>.unreadable-<UTC date and time>` in its
// folder, mode 0600, never over an earlier one. The new path, or absent when
// it could not be moved.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file);

} // namespace mulvo::SealedFile
