#include "platform/linux/ProcessApps.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "platform/linux/BoundedFile.h"

namespace mulvo {

namespace {
// A process's name and cgroup, or a sandbox's few lines of description: the
// last lies inside the other program's own file system, so whatever is planted
// there must neither block the read nor fill memory.
constexpr std::size_t maxProcessFileBytes = std::size_t{64} * 1024;

std::string readFile(const std::filesystem::path& file) { return BoundedFile::read(file, maxProcessFileBytes).bytes; }

bool equalCaseless(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void addAlias(AppIdentity& identity, const std::string& id) {
    if (id.empty() || identity.bundleID == id) return;
    if (std::find(identity.aliases.begin(), identity.aliases.end(), id) == identity.aliases.end())
        identity.aliases.push_back(id);
}
} // namespace

std::optional<std::string> ProcessApps::flatpakID(pid_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    // The sandbox's own description: "[Application]" then "name=<id>".
    std::istringstream info(readFile(proc + "/root/.flatpak-info"));
    bool inApplication = false;
    for (std::string line; std::getline(info, line);) {
        if (line.starts_with('['))
            inApplication = line == "[Application]";
        else if (inApplication && line.starts_with("name="))
            return line.substr(5);
    }
    // Or its systemd scope: ".../app-flatpak-<id>-<number>.scope".
    const std::string cgroup = readFile(proc + "/cgroup");
    if (const auto start = cgroup.find("app-flatpak-"); start != std::string::npos) {
        const auto end = cgroup.find(".scope", start);
        const std::string middle =
            cgroup.substr(start + 12, end == std::string::npos ? std::string::npos : end - start - 12);
        if (const auto dash = middle.rfind('-'); dash != std::string::npos && dash > 0) return middle.substr(0, dash);
    }
    return std::nullopt;
}

const DesktopEntry* ProcessApps::entryFor(const RunningApp& app, const std::optional<std::string>& flatpak,
                                          const std::optional<WindowClass>& windowClass) {
    if (flatpak)
        if (const DesktopEntry* entry = entries_.byID(*flatpak)) return entry;
    const auto& all = entries_.all();
    auto first = [&all](auto&& test) -> const DesktopEntry* {
        const auto it = std::find_if(all.begin(), all.end(), test);
        return it == all.end() ? nullptr : &*it;
    };
    if (!app.executable.empty())
        if (auto* entry = first([&](const DesktopEntry& e) { return e.program == app.executable; })) return entry;
    if (windowClass) {
        auto* entry = first([&](const DesktopEntry& e) {
            return !e.startupWMClass.empty() &&
                   (e.startupWMClass == windowClass->className || e.startupWMClass == windowClass->instance);
        });
        if (!entry)
            entry = first([&](const DesktopEntry& e) {
                return equalCaseless(e.id, windowClass->className) || equalCaseless(e.id, windowClass->instance);
            });
        if (entry) return entry;
    }
    const std::string executableName = std::filesystem::path(app.executable).filename().string();
    return first([&](const DesktopEntry& e) {
        const std::string program = std::filesystem::path(e.program).filename().string();
        return !program.empty() && (program == executableName || program == app.process);
    });
}

std::optional<RunningApp> ProcessApps::describe(pid_t pid, const std::optional<WindowClass>& windowClass) {
    if (pid <= 0) return std::nullopt;
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    if (!std::filesystem::exists(proc, error)) return std::nullopt;

    RunningApp app;
    app.pid = pid;
    app.process = readFile(proc / "comm");
    // Every live process has a name; none means it ended between the two reads.
    if (app.process.empty()) return std::nullopt;
    if (app.process.back() == '\n') app.process.pop_back();
    const auto executable = std::filesystem::read_symlink(proc / "exe", error);
    if (!error) {
        app.executable = executable.string();
        constexpr std::string_view deleted = " (deleted)";
        if (app.executable.ends_with(deleted)) app.executable.resize(app.executable.size() - deleted.size());
    }

    AppIdentity& identity = app.identity;
    if (pid == ::getpid()) {
        identity.name = "Mulvo";
        identity.bundleID = std::string(Workspace::ownBundleID);
        return app;
    }
    const auto flatpak = flatpakID(pid);
    if (const DesktopEntry* entry = entryFor(app, flatpak, windowClass)) {
        identity.name = entry->name;
        identity.bundleID = entry->id;
    } else if (flatpak) {
        identity.bundleID = *flatpak;
    }
    if (flatpak) addAlias(identity, *flatpak);
    if (windowClass) {
        addAlias(identity, windowClass->className);
        addAlias(identity, windowClass->instance);
    }
    addAlias(identity, std::filesystem::path(app.executable).filename().string());
    addAlias(identity, app.process);
    return app;
}

} // namespace mulvo
