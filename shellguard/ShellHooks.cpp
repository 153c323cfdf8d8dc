/*
 * Works out where each shell keeps its startup files, history and executable from the home folder,
 * a copied environment map and search folders fixed at construction. Later lookups read the file
 * system at call time. status() combines these: it reads every startup file for the marked block
 * and checks for the hook script. ShellHookError builds the user-facing messages for every
 * failure.
 */
#include "shellguard/ShellHooks.h"

#include <unistd.h>

#include <utility>

namespace mulvo {

namespace fs = std::filesystem;

bool ShellHooks::present(const fs::path& path) {
    std::error_code error;
    // symlink_status doesn't follow links, so a dangling link is present. A failed status reads as
    // not found, giving false.
    return fs::exists(fs::symlink_status(path, error));
}

ShellHookError::ShellHookError(Kind kind, fs::path file, const std::string& description)
    : std::runtime_error(description),
      kind_(kind),
      file_(std::move(file)) {}

ShellHookError ShellHookError::unreadable(const fs::path& file, const std::string& reason) {
    // The message reads, for example, "Couldn't read /home/u/.zshrc: Permission denied".
    return {Kind::unreadable, file, "Couldn't read " + file.string() + ": " + reason};
}

ShellHookError ShellHookError::unwritable(const fs::path& file, const std::string& reason) {
    return {Kind::unwritable, file, "Couldn't write " + file.string() + ": " + reason};
}

ShellHookError ShellHookError::brokenBlock(const fs::path& file) {
    return {Kind::brokenBlock, file,
            file.string() + " has a Mulvo start line without its end line. Fix it by hand, then try again."};
}

ShellHookError ShellHookError::strayEnd(const fs::path& file) {
    // Shares Kind::brokenBlock with brokenBlock(); only the message tells the two apart.
    return {Kind::brokenBlock, file,
            file.string() + " has a Mulvo end line without its start line. Delete that line by hand, then try again."};
}

ShellHooks::ShellHooks(fs::path home, std::string checkPath, Environment environment, std::optional<fs::path> backups,
                       std::optional<std::vector<std::string>> searchPaths)
    : home_(std::move(home)),
      checkPath_(std::move(checkPath)),
      environment_(std::move(environment)) {
    if (backups) {
        backups_ = std::move(*backups);
    } else {
        const std::optional<std::string> data = variable("XDG_DATA_HOME");
        // Only an absolute XDG_DATA_HOME is used here, unlike dataHome(): "/data" gives
        // /data/Mulvo/Backups/rc, while a relative or unset value falls back to home/.local/share.
        backups_ = (data && data->starts_with('/') ? fs::path(*data) : home_ / ".local/share") / "Mulvo/Backups/rc";
    }
    if (searchPaths) {
        searchPaths_ = std::move(*searchPaths);
    } else {
        // Order matters: binary() returns the first match in this folder order.
        searchPaths_ = {"/bin", "/usr/bin", "/usr/local/bin", "/home/linuxbrew/.linuxbrew/bin", "/snap/bin"};
        // Home-relative folders come after every system folder.
        for (const char* folder : {".cargo/bin", ".local/bin", ".nix-profile/bin"})
            searchPaths_.push_back((home_ / folder).string());
    }
}

std::optional<std::string> ShellHooks::variable(std::string_view name) const {
    auto found = environment_.find(name);
    if (found == environment_.end()) return std::nullopt;
    return found->second;
}

fs::path ShellHooks::configHome() const {
    const std::optional<std::string> config = variable("XDG_CONFIG_HOME");
    // An unset, empty or relative value falls back to home/.config.
    if (config && config->starts_with('/')) return *config;
    return home_ / ".config";
}

fs::path ShellHooks::dataHome() const {
    const std::optional<std::string> data = variable("XDG_DATA_HOME");
    // Any non-empty value is taken, a relative one included.
    if (data && !data->empty()) return *data;
    return home_ / ".local/share";
}

fs::path ShellHooks::zFolder() const {
    // zsh joins ZDOTDIR and "/": an empty value means the root folder.
    if (std::optional<std::string> zdot = variable("ZDOTDIR")) return *zdot + "/";
    return home_;
}

fs::path ShellHooks::hookFile(Shell shell) const {
    // Shell::pwsh, for example, gives hooksFolder()/mulvo.ps1.
    return hooksFolder() / ("mulvo." + std::string(Shells::hookExtension(shell)));
}

std::vector<fs::path> ShellHooks::rcFiles(Shell shell) const {
    switch (shell) {
    case Shell::zsh: return {zFolder() / ".zshrc"};
    case Shell::bash: {
        // Default when none of the three exists, so the block then goes into a new .bash_profile.
        fs::path login = home_ / ".bash_profile";
        for (const char* name : {".bash_profile", ".bash_login", ".profile"})
            if (present(home_ / name)) {
                login = home_ / name;
                break;
            }
        return {home_ / ".bashrc", login};
    }
    case Shell::fish: return {configHome() / "fish/conf.d/mulvo.fish"};
    case Shell::nushell: return {configHome() / "nushell/config.nu"};
    case Shell::pwsh: return {configHome() / "powershell/Microsoft.PowerShell_profile.ps1"};
    case Shell::xonsh: {
        const fs::path rc = configHome() / "xonsh/rc.xsh";
        // .xonshrc is used only when it exists and rc.xsh doesn't; otherwise rc.xsh, even if it is
        // missing.
        if (present(home_ / ".xonshrc") && !present(rc)) return {home_ / ".xonshrc"};
        return {rc};
    }
    }
    // Reached only by a value outside the declared Shells.
    return {};
}

std::vector<fs::path> ShellHooks::historyFiles(Shell shell) const {
    std::vector<fs::path> candidates;
    switch (shell) {
    case Shell::zsh: candidates = {zFolder() / ".zsh_history", zFolder() / ".zhistory"}; break;
    case Shell::bash: candidates = {home_ / ".bash_history"}; break;
    case Shell::fish: candidates = {dataHome() / "fish/fish_history"}; break;
    case Shell::nushell: {
        // Nushell's history sits beside its config.nu.
        const fs::path folder = rcFiles(shell).front().parent_path();
        candidates = {folder / "history.txt", folder / "history.sqlite3"};
        break;
    }
    case Shell::pwsh: candidates = {dataHome() / "powershell/PSReadLine/ConsoleHost_history.txt"}; break;
    case Shell::xonsh:
        candidates = {dataHome() / "xonsh/xonsh-history.sqlite", dataHome() / "xonsh/history_json"};
        break;
    }
    std::erase_if(candidates, [](const fs::path& path) { return !present(path); });
    return candidates;
}

std::optional<std::string> ShellHooks::binary(Shell shell) const {
    for (const std::string& folder : searchPaths_)
        for (std::string_view name : Shells::binaries(shell)) {
            const fs::path path = fs::path(folder) / name;
            std::error_code error;
            // is_regular_file follows links, and access checks that this process may run the file.
            if (fs::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0) return path.string();
        }
    return std::nullopt;
}

ShellHookStatus ShellHooks::status(Shell shell) const {
    const std::vector<fs::path> rc = rcFiles(shell);
    std::size_t withBlock = 0;
    for (const fs::path& file : rc) {
        try {
            // A missing file also throws from readText and so counts as one without the block.
            if (blockRange(readText(file))) ++withBlock;
        } catch (const ShellHookError&) {
            // Missing, unreadable or not UTF-8: no block.
        }
    }
    const bool script = present(hookFile(shell));
    // Installed needs the script and a block in every startup file. For bash with the script and a
    // block only in .bashrc, withBlock is 1 of 2, so installed is false and partlyInstalled true.
    const bool installed = script && withBlock == rc.size();
    return {shell, binary(shell), historyFiles(shell), installed, !installed && (script || withBlock > 0), rc};
}

std::vector<ShellHookStatus> ShellHooks::status() const {
    std::vector<ShellHookStatus> all;
    all.reserve(Shells::allCases.size());
    // Results follow allCases order.
    for (Shell shell : Shells::allCases) all.push_back(status(shell));
    return all;
}

} // namespace mulvo
