#pragma once
#include <filesystem>
#include <string_view>

// Files only the user may read: the history backups.
namespace mulvo::PrivateFiles {

// Makes the folder and its missing parents, each new one with mode 0700; a
// folder already there keeps its mode. Throws std::system_error.
void makeFolder(const std::filesystem::path& folder);
// Copies `from` to the new file `to`, made with mode 0600 and never through a
// link. Throws std::system_error, leaving no partial copy.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// The same with `bytes` as the new file's content.
void writeFile(const std::filesystem::path& to, std::string_view bytes);

} // namespace mulvo::PrivateFiles
