#pragma once
#include "platform/Workspace.h"

namespace mulvo::test {

// A desktop whose frontmost app is whatever the test says.
class FakeWorkspace final : public Workspace {
public:
    std::optional<RunningApp> frontmostApp() override { return front; }
    std::optional<RunningApp> app(pid_t pid) override {
        if (front && front->pid == pid) return front;
        return std::nullopt;
    }
    std::optional<pid_t> clipboardOwnerPid() override { return std::nullopt; }

    // A frontmost app with this name and identifiers.
    void bringForward(std::optional<std::string> name, std::optional<std::string> bundleID,
                      std::vector<std::string> aliases = {}) {
        front = RunningApp{4242, "/usr/bin/app", "app",
                           AppIdentity{std::move(name), std::move(bundleID), std::move(aliases)}};
    }

    std::optional<RunningApp> front;
};

} // namespace mulvo::test
