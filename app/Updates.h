#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include <QObject>

#include "app/UpdateFramework.h"

namespace mulvo {

// The program's side of self-updating: plays the framework's driver, turns
// every step into one phase and two lines of text for the Settings page, and
// offers "check now" (which also answers a waiting update with "install") and
// "install". Shows no window of its own. Main thread only.
class Updates final : public QObject, public UpdateDriverRoles {
    Q_OBJECT

public:
    struct Available {
        std::string version; // the new version's display version
        bool operator==(const Available&) const = default;
    };
    struct Downloading {
        double progress; // 0 to 1
        bool operator==(const Downloading&) const = default;
    };
    struct Failed {
        std::string message;
        bool operator==(const Failed&) const = default;
    };
    struct Idle {
        bool operator==(const Idle&) const = default;
    };
    struct Checking {
        bool operator==(const Checking&) const = default;
    };
    struct UpToDate {
        bool operator==(const UpToDate&) const = default;
    };
    struct Installing {
        bool operator==(const Installing&) const = default;
    };
    using Phase = std::variant<Available, Downloading, Failed, Idle, Checking, UpToDate, Installing>;

    // Without a feed or without a framework there is no updater. `feed` is the
    // build's; the framework, when made, is started at once.
    Updates(std::string feed, const UpdateFramework::Factory& framework, QObject* parent = nullptr);
    ~Updates() override;

    // The version text, as "1.4 (27)".
    static std::string version();

    const Phase& phase() const { return phase_; }
    bool available() const { return std::holds_alternative<Available>(phase_); }
    bool canCheck() const;
    bool isInstalling() const { return std::holds_alternative<Installing>(phase_); }
    bool hasUpdater() const { return updater_ != nullptr; }
    std::string statusTitle() const;
    std::string statusNote() const;

    // Answers a waiting update with "install"; otherwise asks the updater to
    // check, when there is one and it can check now.
    void check();
    // Answers a waiting update with "install"; nothing otherwise.
    void install();

    // The framework's roles.
    Permission permissionForAutomaticChecks() override;
    void userCheckStarted() override;
    void updateFound(std::string displayVersion, UpdateStage stage, Reply reply) override;
    void updateNotFound(std::string reason, Acknowledgement acknowledge) override;
    void updaterFailed(std::string message, Acknowledgement acknowledge) override;
    void downloadStarted() override;
    void downloadExpectedLength(std::uint64_t bytes) override;
    void downloadReceived(std::uint64_t bytes) override;
    void extractionStarted() override;
    void readyToInstall(Reply reply) override;
    void installing() override;
    void installedAndRelaunched(Acknowledgement acknowledge) override;
    void dismissed() override;
    std::optional<std::string> feedAddress() const override;

Q_SIGNALS:
    void phaseChanged();

private:
    void setPhase(Phase phase);
    // Takes the waiting reply out and answers it with "install".
    void answerInstall();

    std::string feed_;
    Phase phase_ = Idle{};
    std::unique_ptr<UpdateFramework> updater_;
    std::optional<Reply> answer_;
    bool installAsked_ = false;
    std::uint64_t received_ = 0;
    std::uint64_t expected_ = 0;
};

} // namespace mulvo
