#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "store/HistoryKey.h"
#include "store/SealedBox.h"

namespace mulvo::SealedFile {

// Whether a sealed store may replace `file`: always under a stored key; under a
// key for this run only, only when no file is there (nor may be).
bool mayReplace(const std::filesystem::path& file, StorePolicy policy);

enum class Saved { yes, notSealed, notWritten };
// Seals the text `plaintext()` makes under `key` with a fresh nonce and writes
// it atomically with mode 0600, creating the folder first. The text is made
// inside the guard, so a failure to make it counts as not sealed.
Saved save(const std::filesystem::path& file, const SealKey& key, const std::function<std::string()>& plaintext);

} // namespace mulvo::SealedFile
