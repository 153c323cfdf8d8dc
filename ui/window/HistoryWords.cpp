/*
 * Words the history section's sentences from counts and paths. kit::Words::plural chooses between
 * singular and plural forms, and shortPath writes a path under the home folder with "~" in its
 * place.
 */
#include "ui/window/HistoryWords.h"

#include "ui/kit/Words.h"

namespace mulvo::window::HistoryWords {
namespace {

std::string entries(std::int64_t count) { return kit::Words::plural(count, "entry", "entries"); }

std::string number(std::size_t count) { return std::to_string(count); }

} // namespace

// Trailing slashes are trimmed from home and a single "/" is put back, so only a whole folder name
// matches. For example, home "/home/u/" becomes the prefix "/home/u/", and "/home/u/.zsh_history"
// becomes "~/.zsh_history".
std::string shortPath(const std::filesystem::path& file, const std::filesystem::path& home) {
    std::string path = file.string();
    std::string prefix = home.string();
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    // An empty home, or "/", would match every absolute path, so the path is returned whole;
    // trimming stops at one character, so "///" ends up as "/".
    if (prefix.empty() || prefix == "/") return path;
    prefix += '/';
    return path.starts_with(prefix) ? "~/" + path.substr(prefix.size()) : path;
}

std::string lookedThrough(std::size_t files, std::size_t entryCount) {
    return "Looked through " + kit::Words::plural(static_cast<std::int64_t>(files), "history file", std::nullopt) +
           " with " + entries(static_cast<std::int64_t>(entryCount)) + ".";
}

std::string leftAlone(const std::vector<std::filesystem::path>& files, const std::filesystem::path& home) {
    std::string text = "Left alone, because Mulvo couldn't read them safely: ";
    // The separator goes only before the second and later paths.
    for (std::size_t k = 0; k < files.size(); ++k) text += (k ? ", " : "") + shortPath(files[k], home);
    return text;
}

std::string couldntFinish(const std::vector<ScrubResult>& failed, const std::filesystem::path& home) {
    std::string text = "Couldn't finish: ";
    for (std::size_t k = 0; k < failed.size(); ++k)
        text += (k ? "; " : "") + shortPath(failed[k].file, home) + " (" +
                failed[k].problem.value_or("some entries are still there") + ")";
    return text;
}

std::string picked(std::size_t pickedCount, std::size_t total) {
    return "Picked " + number(pickedCount) + " of " + number(total);
}

// Plain digits with no plural form: one picked gives "Remove 1 from history…".
std::string removeButton(std::size_t pickedCount) { return "Remove " + number(pickedCount) + " from history…"; }

std::string removeTitle(std::size_t pickedCount) {
    return "Remove " + entries(static_cast<std::int64_t>(pickedCount)) + "?";
}

std::string removed(std::int64_t count) { return "Removed " + entries(count) + ". A backup is kept."; }

std::string putBack(std::size_t files) {
    return "Put back " + kit::Words::plural(static_cast<std::int64_t>(files), "file", std::nullopt);
}

} // namespace mulvo::window::HistoryWords
