/*
 * Resolves the XDG base folders from the environment on each call, with nothing cached. Single
 * folders go through absolute(), which rejects unset or relative values so the caller's default
 * applies. Folder lists go through list(), which splits on colons. home() falls back from $HOME to
 * the password database to "/", and underlies every default.
 */
#include "platform/linux/XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace mulvo::XdgFolders {

namespace {
std::optional<std::filesystem::path> absolute(const char* variable) {
    const char* value = std::getenv(variable);
    // An empty value fails here too, since its first character is the terminator.
    if (!value || *value != '/') return std::nullopt;
    return std::filesystem::path(value);
}

std::vector<std::filesystem::path> list(const char* variable, std::string_view fallback) {
    const char* value = std::getenv(variable);
    // An unset or empty variable means the fallback; for example, an empty XDG_DATA_DIRS gives
    // /usr/local/share and /usr/share.
    std::string_view text = value && *value ? std::string_view(value) : fallback;
    std::vector<std::filesystem::path> folders;
    while (!text.empty()) {
        const std::size_t colon = text.find(':');
        const std::string_view entry = text.substr(0, colon);
        // Empty and relative entries are dropped: "/a::b:/c" yields /a and /c.
        if (entry.starts_with('/')) folders.emplace_back(entry);
        // With no colon left, the last entry has been taken and the loop ends.
        text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    }
    return folders;
}
} // namespace

std::filesystem::path home() {
    if (const char* value = std::getenv("HOME"); value && *value) return value;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

std::filesystem::path config() { return absolute("XDG_CONFIG_HOME").value_or(home() / ".config"); }

std::filesystem::path data() { return absolute("XDG_DATA_HOME").value_or(home() / ".local" / "share"); }

std::optional<std::filesystem::path> runtime() { return absolute("XDG_RUNTIME_DIR"); }

std::filesystem::path autostart() { return config() / "autostart"; }

std::vector<std::filesystem::path> configDirs() { return list("XDG_CONFIG_DIRS", "/etc/xdg"); }

std::vector<std::filesystem::path> dataDirs() { return list("XDG_DATA_DIRS", "/usr/local/share:/usr/share"); }

} // namespace mulvo::XdgFolders
