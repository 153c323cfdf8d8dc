#pragma once
#include <filesystem>

namespace mulvo::StorageFolder {

// Creates `folder` and any missing parents with mode 0700: the folder holds
// the sealed stores, and nobody else needs to list it. A folder that exists
// keeps its mode. False when the folder is not there afterwards.
bool create(const std::filesystem::path& folder);

} // namespace mulvo::StorageFolder
