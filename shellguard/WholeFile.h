#pragma once
#include <filesystem>
#include <string>

namespace mulvo::WholeFile {

// Every byte of the file, links followed, without a size limit. Throws
// std::system_error carrying the system's error.
std::string read(const std::filesystem::path& file);

} // namespace mulvo::WholeFile
