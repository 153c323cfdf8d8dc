#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace mulvo {

// The user's answer to an update the framework found.
enum class UpdateChoice { install, dismiss };

// How far a found update has come when it is announced.
enum class UpdateStage { notDownloaded, downloaded, installing };

// What the framework tells its driver and asks of it. The framework calls
// every member on the main thread. Each reply and acknowledgement it hands
// over is a promise: the driver calls it exactly once, except a reply to a
// found update that a newer found update replaces, which is dropped.
class UpdateDriverRoles {
public:
    using Reply = std::function<void(UpdateChoice)>;
    using Acknowledgement = std::function<void()>;

    struct Permission {
        bool automaticChecks;
        bool sendSystemProfile;
    };

    virtual ~UpdateDriverRoles() = default;

    virtual Permission permissionForAutomaticChecks() = 0;
    virtual void userCheckStarted() = 0;
    virtual void updateFound(std::string displayVersion, UpdateStage stage, Reply reply) = 0;
    // `reason` says why nothing was found; it is not shown.
    virtual void updateNotFound(std::string reason, Acknowledgement acknowledge) = 0;
    virtual void updaterFailed(std::string message, Acknowledgement acknowledge) = 0;
    virtual void downloadStarted() = 0;
    virtual void downloadExpectedLength(std::uint64_t bytes) = 0;
    virtual void downloadReceived(std::uint64_t bytes) = 0;
    virtual void extractionStarted() = 0;
    virtual void readyToInstall(Reply reply) = 0;
    virtual void installing() = 0;
    virtual void installedAndRelaunched(Acknowledgement acknowledge) = 0;
    // The update process ended, whichever way.
    virtual void dismissed() = 0;
    // The feed to look in; absent leaves the framework's own in force.
    virtual std::optional<std::string> feedAddress() const = 0;
};

// An update framework: checks a feed, downloads and installs a new version
// and relaunches the program, telling its driver each step.
//
// Every implementation installs only an update whose signature verifies
// against a public key built into the program. An update without a valid
// signature is never unpacked or installed: it is reported through
// `updaterFailed`, whatever the feed says about it.
class UpdateFramework {
public:
    virtual ~UpdateFramework() = default;

    // Starts the updater; the error's text when it cannot start.
    virtual std::optional<std::string> start() = 0;
    // Whether a check may begin now.
    virtual bool canCheckForUpdates() const = 0;
    // A check started by the user; the answers come through the roles.
    virtual void checkForUpdates() = 0;

    // Makes the framework for a driver that outlives it; null when the build
    // has none.
    using Factory = std::function<std::unique_ptr<UpdateFramework>(UpdateDriverRoles& driver)>;
};

} // namespace mulvo
