#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace mulvo::AtomicFile {

// Writes the whole file through a temporary file in the same folder, created
// with `mode` from the start, then renamed over the target. False on failure,
// and the target is left as it was.
bool write(const std::filesystem::path& file, std::string_view data, mode_t mode = 0600);
// True when the file exists or its presence cannot be checked.
bool mayExist(const std::filesystem::path& file);
// The whole file, or absent when it cannot be read: BoundedFile::read without
// a cap, for files the caller wrote itself. At least `spare` bytes of capacity
// follow the contents (a parser's padding, say).
std::optional<std::string> read(const std::filesystem::path& file, std::size_t spare = 0);

} // namespace mulvo::AtomicFile
