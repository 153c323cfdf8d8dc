#pragma once
#include <cstdint>
#include <map>
#include <set>

#include "platform/Workspace.h"

namespace mulvo::test {

// A desktop whose frontmost app, and other running apps, are whatever the test says.
class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApp> frontmostApp() override { return front; }
    std::optional<RunningApp> app(pid_t pid) override {
        if (front && front->pid == pid) return front;
        const auto found = others.find(pid);
        if (found == others.end()) return std::nullopt;
        return found->second;
    }
    std::optional<pid_t> clipboardOwnerPid() override { return std::nullopt; }
    bool runsSystemCode(pid_t pid) override { return systemPids.contains(pid); }
    std::optional<std::uint32_t> activeWindow() override { return active; }
    std::optional<RunningApp> windowApp(std::uint32_t window) override {
        const auto found = windows.find(window);
        if (found == windows.end()) return std::nullopt;
        return found->second;
    }

    // A frontmost app with this name and identifiers.
    void bringForward(std::optional<std::string> name, std::optional<std::string> bundleID,
                      std::vector<std::string> aliases = {}) {
        front = RunningApp{4242, "/usr/bin/app", "app",
                           AppIdentity{std::move(name), std::move(bundleID), std::move(aliases)}};
    }

    // Another running app with this name and identifiers.
    void run(pid_t pid, std::optional<std::string> name, std::optional<std::string> bundleID,
             std::vector<std::string> aliases = {}) {
        others[pid] = RunningApp{pid, "/usr/bin/other", "other",
                                 AppIdentity{std::move(name), std::move(bundleID), std::move(aliases)}};
    }

    std::optional<RunningApp> front;
    std::map<pid_t, RunningApp> others;
    // The window in front, and the apps behind windows.
    std::optional<std::uint32_t> active;
    std::map<std::uint32_t, RunningApp> windows;
    // The processes that run the system's own files.
    std::set<pid_t> systemPids;
};

} // namespace mulvo::test
