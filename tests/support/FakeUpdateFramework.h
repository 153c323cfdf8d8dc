#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/UpdateFramework.h"

namespace mulvo::test {

// An update framework that does what the test scripts: it records the
// driver it was made for, and on each check runs `onCheck`, which plays the
// framework's side through `driver`.
class FakeUpdateFramework final : public UpdateFramework {
public:
    // What the fake is made with; shared with the test, which keeps it.
    struct Script {
        std::optional<std::string> startError;
        bool canCheck = true;
        std::function<void(UpdateDriverRoles& driver)> onCheck = [](UpdateDriverRoles&) {};
        int checks = 0;
        UpdateDriverRoles* driver = nullptr;
    };

    FakeUpdateFramework(UpdateDriverRoles& driver, std::shared_ptr<Script> script) : script_(std::move(script)) {
        script_->driver = &driver;
    }

    // A factory that makes the fake over `script`.
    static Factory factory(std::shared_ptr<Script> script) {
        return [script](UpdateDriverRoles& driver) { return std::make_unique<FakeUpdateFramework>(driver, script); };
    }

    std::optional<std::string> start() override { return script_->startError; }
    bool canCheckForUpdates() const override { return script_->canCheck; }
    void checkForUpdates() override {
        ++script_->checks;
        script_->onCheck(*script_->driver);
    }

private:
    std::shared_ptr<Script> script_;
};

} // namespace mulvo::test
