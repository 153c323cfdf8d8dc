/*
 * Works out which Flatpak or snap application a process belongs to. SandboxFiles::of reads the
 * process's sandbox description, cgroup and environment from /proc with a size cap.
 * ProcessSandbox::app then checks them in a fixed order: the Flatpak description, the Flatpak
 * scope in the cgroup, FLATPAK_ID, a snap scope or service in the cgroup, and finally
 * SNAP_INSTANCE_NAME. The helpers cut those texts into string views, which stay valid only while
 * the text they came from lives.
 */
#include "platform/linux/ProcessSandbox.h"

#include <algorithm>
#include <vector>

#include "platform/linux/BoundedFile.h"

namespace mulvo {

namespace {

// A sandbox's description is a few lines, a cgroup a line per hierarchy, an
// environment a few kilobytes: anything far larger is planted.
constexpr std::size_t maxProcessFileBytes = std::size_t{64} * 1024;

// Keeps empty pieces, a trailing one included, because the loop runs while start <= size. So
// "a\0b\0" gives "a", "b" and "", and empty text gives one empty piece.
std::vector<std::string_view> splitViews(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<std::string> variable(std::string_view environ, std::string_view name) {
    // Matches NAME= exactly, so FLATPAK_ID does not match "FLATPAK_IDX=...". "FLATPAK_ID=" with
    // nothing after it yields an empty string, which app() ignores.
    for (const std::string_view entry : splitViews(environ, '\0'))
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string(entry.substr(name.size() + 1));
    return std::nullopt;
}

// The components of every cgroup line's path ("<id>:<controllers>:<path>").
std::vector<std::string_view> units(std::string_view cgroup) {
    std::vector<std::string_view> found;
    for (std::string_view line : splitViews(cgroup, '\n')) {
        // The path is everything after the first slash. A line with no slash adds nothing, and
        // empty components from doubled or trailing slashes are dropped.
        const auto slash = line.find('/');
        if (slash == std::string_view::npos) continue;
        for (const std::string_view unit : splitViews(line.substr(slash + 1), '/'))
            if (!unit.empty()) found.push_back(unit);
    }
    return found;
}

std::optional<std::string> flatpakInfoName(std::string_view info) {
    bool inApplication = false;
    for (std::string_view line : splitViews(info, '\n')) {
        if (line.ends_with('\r')) line.remove_suffix(1);
        // A section header turns the search on or off. Only a name= line inside [Application] with
        // a non-empty value counts.
        if (line.starts_with('['))
            inApplication = line == "[Application]";
        else if (inApplication && line.starts_with("name=") && line.size() > 5)
            return std::string(line.substr(5));
    }
    return std::nullopt;
}

std::optional<std::string> flatpakScope(std::string_view cgroup) {
    constexpr std::string_view prefix = "app-flatpak-", suffix = ".scope";
    for (std::string_view unit : units(cgroup)) {
        if (!unit.starts_with(prefix) || !unit.ends_with(suffix)) continue;
        // "app-flatpak-org.example.App-12.scope" becomes "org.example.App-12", and the cut at the
        // last dash gives "org.example.App". A unit with no dash, or only a leading one, is
        // skipped.
        unit = unit.substr(prefix.size(), unit.size() - prefix.size() - suffix.size());
        // The number after the last dash tells instances apart.
        if (const auto dash = unit.rfind('-'); dash != std::string_view::npos && dash > 0)
            return std::string(unit.substr(0, dash));
    }
    return std::nullopt;
}

bool isUUID(std::string_view text) {
    // Accepts only lowercase hex, with dashes at 8, 13, 18 and 23.
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
        if (dash ? c != '-' : !hex) return false;
    }
    return true;
}

std::optional<SandboxApp> snapUnit(std::string_view cgroup) {
    constexpr std::string_view prefix = "snap.";
    for (std::string_view unit : units(cgroup)) {
        if (!unit.starts_with(prefix)) continue;
        if (unit.ends_with(".service")) {
            unit.remove_suffix(8);
        } else if (unit.ends_with(".scope")) {
            // 37 is the dash plus the 36-character uuid. The unit must be longer than that so that
            // something is left before it.
            unit.remove_suffix(6);
            // Each run has a scope of its own: "-<uuid>" after the app.
            if (unit.size() > 37 && unit[unit.size() - 37] == '-' && isUUID(unit.substr(unit.size() - 36)))
                unit.remove_suffix(37);
            else
                continue;
        } else {
            continue;
        }
        // For "snap.firefox.geckodriver" the parts are "firefox" and "geckodriver", which give the
        // desktop id "firefox_geckodriver".
        const std::vector<std::string_view> parts = splitViews(unit.substr(prefix.size()), '.');
        // A hook ("snap.<snap>.hook.<name>") runs no application.
        if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) continue;
        return SandboxApp{std::string(parts[0]), std::string(parts[0]) + "_" + std::string(parts[1])};
    }
    return std::nullopt;
}

} // namespace

SandboxFiles SandboxFiles::of(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    return {BoundedFile::read(proc + "/root/.flatpak-info", maxProcessFileBytes).bytes,
            BoundedFile::read(proc + "/cgroup", maxProcessFileBytes).bytes,
            BoundedFile::read(proc + "/environ", maxProcessFileBytes).bytes};
}

namespace ProcessSandbox {

// An empty Flatpak id falls through to the snap checks. A snap known only from SNAP_INSTANCE_NAME
// has no desktop id.
std::optional<SandboxApp> app(const SandboxFiles& files) {
    std::optional<std::string> flatpak = flatpakInfoName(files.flatpakInfo);
    if (!flatpak) flatpak = flatpakScope(files.cgroup);
    if (!flatpak) flatpak = variable(files.environ, "FLATPAK_ID");
    if (flatpak && !flatpak->empty()) return SandboxApp{*flatpak, *flatpak};
    if (auto snap = snapUnit(files.cgroup)) return snap;
    if (auto name = variable(files.environ, "SNAP_INSTANCE_NAME"); name && !name->empty())
        return SandboxApp{*name, std::nullopt};
    return std::nullopt;
}

} // namespace ProcessSandbox

} // namespace mulvo
