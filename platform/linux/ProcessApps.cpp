#include "platform/linux/ProcessApps.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <tuple>
#include <unistd.h>

#include "platform/linux/BoundedFile.h"

namespace mulvo {

namespace {
// A process's name: one short line.
constexpr std::size_t maxNameBytes = 4096;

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

// A wrapper script `X` that runs the real program as `X.real` stands for it.
std::string unwrapped(std::string_view path) {
    constexpr std::string_view real = ".real";
    if (path.ends_with(real) && path.size() > real.size() && path[path.size() - real.size() - 1] != '/')
        path.remove_suffix(real.size());
    return std::string(path);
}

// A daemon the bus starts goes by its service's bus name, and so does its
// application's entry, else the closest entry under it ("org.example.App.Ui").
const DesktopEntry* entryOfBusName(const std::vector<DesktopEntry>& all, const std::string& name) {
    const DesktopEntry* under = nullptr;
    for (const DesktopEntry& e : all) {
        if (e.id == name) return &e;
        if (e.id.starts_with(name + ".") && (!under || e.id.size() < under->id.size())) under = &e;
    }
    return under;
}

bool namesWindow(const DesktopEntry& e, const WindowClass& windowClass) {
    return e.startupWMClass == windowClass.className || e.startupWMClass == windowClass.instance;
}

// An entry that names another window (LibreOffice's one program behind
// Writer and Calc) describes another application of the same program.
bool namesOtherWindow(const DesktopEntry& e, const std::optional<WindowClass>& windowClass) {
    return windowClass && !e.startupWMClass.empty() && !namesWindow(e, *windowClass);
}

// Of the entries that run one program, the one that describes its window:
// the one naming the window's class, then one that opens nothing else
// ("mousepad %U" before "mousepad --preferences"), then one that is no
// settings dialog, then one the menus show; the first of equals.
const DesktopEntry* best(const std::vector<const DesktopEntry*>& found, const std::optional<WindowClass>& windowClass) {
    const auto rank = [&windowClass](const DesktopEntry* e) {
        const int window = windowClass && !e->startupWMClass.empty() ? (namesWindow(*e, *windowClass) ? 0 : 2) : 1;
        return std::tuple(window, !e->arguments.empty(), e->settings(), e->noDisplay);
    };
    const auto it = std::ranges::min_element(found, {}, rank);
    return it == found.end() ? nullptr : *it;
}

const DesktopEntry* entryFor(const std::vector<DesktopEntry>& all, const std::vector<DbusService>& services,
                             const RunningApp& app, const std::optional<SandboxApp>& sandbox,
                             const std::optional<WindowClass>& windowClass) {
    const auto among = [&](auto&& test) {
        std::vector<const DesktopEntry*> found;
        for (const DesktopEntry& e : all)
            if (test(e)) found.push_back(&e);
        return best(found, windowClass);
    };
    if (sandbox && sandbox->desktopID)
        if (auto* entry = among([&](const DesktopEntry& e) { return e.id == *sandbox->desktopID; })) return entry;
    const std::string executable = unwrapped(app.executable);
    if (!executable.empty()) {
        const auto runs = [&](const std::string& program) {
            return program == executable || program == app.executable;
        };
        if (auto* entry = among([&](const DesktopEntry& e) { return runs(e.program); })) return entry;
        const auto service =
            std::find_if(services.begin(), services.end(), [&](const DbusService& s) { return runs(s.program); });
        if (service != services.end())
            if (auto* entry = entryOfBusName(all, service->name)) return entry;
    }
    if (windowClass) {
        auto* entry =
            among([&](const DesktopEntry& e) { return !e.startupWMClass.empty() && namesWindow(e, *windowClass); });
        if (!entry)
            entry = among([&](const DesktopEntry& e) {
                return equalCaseless(e.id, windowClass->className) || equalCaseless(e.id, windowClass->instance);
            });
        if (entry) return entry;
    }
    const std::string executableName = std::filesystem::path(executable).filename().string();
    const std::string process = unwrapped(app.process);
    return among([&](const DesktopEntry& e) {
        const std::string program = std::filesystem::path(e.program).filename().string();
        return !program.empty() && (program == executableName || program == process);
    });
}
} // namespace

AppIdentity ProcessApps::identify(const RunningApp& app, const std::vector<DesktopEntry>& entries,
                                  const std::vector<DbusService>& services, const std::optional<SandboxApp>& sandbox,
                                  const std::optional<WindowClass>& windowClass) {
    AppIdentity identity;
    if (const DesktopEntry* entry = entryFor(entries, services, app, sandbox, windowClass)) {
        identity.name = entry->name;
        identity.bundleID = entry->id;
        // The other entries of the program it runs name it too
        // ("org.xfce.mousepad-settings" for Mousepad), so an app added under
        // any of them matches its windows. A launcher's entries (flatpak's,
        // a shell's) are other apps: the process is no launcher.
        const std::string executable = unwrapped(app.executable);
        if (!sandbox && !executable.empty() && (entry->program == executable || entry->program == app.executable))
            for (const DesktopEntry& e : entries)
                if (e.program == entry->program && !namesOtherWindow(e, windowClass)) addAlias(identity, e.id);
    } else if (sandbox) {
        identity.bundleID = sandbox->desktopID.value_or(sandbox->id);
    }
    if (sandbox) addAlias(identity, sandbox->id);
    if (windowClass) {
        addAlias(identity, windowClass->className);
        addAlias(identity, windowClass->instance);
    }
    addAlias(identity, std::filesystem::path(app.executable).filename().string());
    addAlias(identity, app.process);
    return identity;
}

std::optional<RunningApp> ProcessApps::describe(pid_t pid, const std::optional<WindowClass>& windowClass) {
    if (pid <= 0) return std::nullopt;
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    std::error_code error;
    if (!std::filesystem::exists(proc, error)) return std::nullopt;

    RunningApp app;
    app.pid = pid;
    app.process = BoundedFile::read(proc / "comm", maxNameBytes).bytes;
    // Every live process has a name; none means it ended between the two reads.
    if (app.process.empty()) return std::nullopt;
    if (app.process.back() == '\n') app.process.pop_back();
    const auto executable = std::filesystem::read_symlink(proc / "exe", error);
    if (!error) {
        app.executable = executable.string();
        constexpr std::string_view deleted = " (deleted)";
        if (app.executable.ends_with(deleted)) app.executable.resize(app.executable.size() - deleted.size());
    }

    if (pid == ::getpid()) {
        app.identity.name = "Mulvo";
        app.identity.bundleID = std::string(Workspace::ownBundleID);
        return app;
    }
    app.identity =
        identify(app, entries_.all(), entries_.services(), ProcessSandbox::app(SandboxFiles::of(pid)), windowClass);
    return app;
}

} // namespace mulvo
