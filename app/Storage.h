#pragma once
#include <filesystem>

namespace mulvo {

// The program's data folder and the folders under it.
class Storage {
public:
    // $XDG_DATA_HOME/Mulvo, or ~/.local/share/Mulvo when that is unset or relative.
    static std::filesystem::path standardFolder();

    // Makes `folder` (and its parents) with mode 0700 when it is not there; an
    // existing folder keeps its mode. A folder that cannot be made is left to
    // the stores, which then keep their data in memory.
    explicit Storage(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    // Not made here: whoever writes backups makes it.
    std::filesystem::path backups() const { return folder_ / "Backups"; }
    // The copies of the shell startup files that the hooks change.
    std::filesystem::path shellBackups() const { return backups() / "Shell"; }

private:
    std::filesystem::path folder_;
};

} // namespace mulvo
