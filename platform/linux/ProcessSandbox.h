#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace mulvo {

// The files of a process that say which sandboxed application it belongs to.
// Each is empty when it could not be read.
struct SandboxFiles {
    std::string flatpakInfo; // /proc/<pid>/root/.flatpak-info
    std::string cgroup;      // /proc/<pid>/cgroup
    std::string environ;     // /proc/<pid>/environ: NAME=value, each ended by a NUL

    // Read from /proc. The first lies inside the other program's own file
    // system, so each read is bounded in size and never blocks.
    static SandboxFiles of(pid_t pid);
};

// The application of a Flatpak or snap process.
struct SandboxApp {
    std::string id;                       // the Flatpak application id, or the snap's name
    std::optional<std::string> desktopID; // its desktop entry's id, when known

    bool operator==(const SandboxApp&) const = default;
};

namespace ProcessSandbox {

// Flatpak: the sandbox's own description, else its systemd scope
// ("app-flatpak-<id>-<number>.scope"), else FLATPAK_ID; its desktop entry has
// the id's name. Snap: its scope or service ("snap.<snap>.<app>-<uuid>.scope",
// "snap.<snap>.<app>.service"), whose desktop entry is "<snap>_<app>", else
// SNAP_INSTANCE_NAME alone. Absent for a process in no sandbox.
std::optional<SandboxApp> app(const SandboxFiles& files);

} // namespace ProcessSandbox

} // namespace mulvo
