#pragma once
#include <filesystem>
#include <optional>
#include <vector>

namespace mulvo::XdgFolders {

// The folders of the XDG Base Directory specification, read from the
// environment on every call. A variable that is unset, empty or not an absolute
// path takes its default; relative entries of a list are skipped.

// $HOME, else the user's entry in the password database, else "/".
std::filesystem::path home();
// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path config();
// $XDG_DATA_HOME, else ~/.local/share.
std::filesystem::path data();
// $XDG_RUNTIME_DIR; absent when unset, since it has no default.
std::optional<std::filesystem::path> runtime();
// The login items folder: config()/autostart.
std::filesystem::path autostart();
// $XDG_CONFIG_DIRS, else /etc/xdg; most important first.
std::vector<std::filesystem::path> configDirs();
// $XDG_DATA_DIRS, else /usr/local/share and /usr/share; most important first.
std::vector<std::filesystem::path> dataDirs();

} // namespace mulvo::XdgFolders
