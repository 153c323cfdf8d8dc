#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "shellguard/ScrubResult.h"

// The texts of the Terminals page's history section that carry numbers or
// paths.
namespace mulvo::window::HistoryWords {

// The path with the home folder at its start written "~". Only the home
// followed by "/" counts: beside the home /home/u, /home/user/.bash_history
// is another folder's file and stays whole, as does every path elsewhere.
std::string shortPath(const std::filesystem::path& file, const std::filesystem::path& home);

// "Looked through 4 history files with 1 entry."
std::string lookedThrough(std::size_t files, std::size_t entries);
// The files left unread, shortened and joined with ", ", after their lead-in.
std::string leftAlone(const std::vector<std::filesystem::path>& files, const std::filesystem::path& home);
// The removals that did not finish, each with its reason.
std::string couldntFinish(const std::vector<ScrubResult>& failed, const std::filesystem::path& home);

// "Picked 2 of 3", "Remove 2 from history…", "Remove 2 entries?".
std::string picked(std::size_t picked, std::size_t total);
std::string removeButton(std::size_t picked);
std::string removeTitle(std::size_t picked);
// The toasts after a removal and after an undo.
std::string removed(std::int64_t entries);
std::string putBack(std::size_t files);

} // namespace mulvo::window::HistoryWords
