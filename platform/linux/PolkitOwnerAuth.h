#pragma once
#include <memory>
#include <string>

#include "platform/OwnerAuth.h"

namespace mulvo {

// Owner authentication through polkit: checks our own action for this process,
// letting polkit's authentication agent ask for the password. Runs on the
// GLib main context of the main thread, which Qt's event loop drives.
//
// No details go with the check: polkit refuses every detail from an
// unprivileged caller, so the prompt shows the action's fixed message.
class PolkitOwnerAuth final : public OwnerAuth {
public:
    static constexpr const char* revealAction = "studio.orlimont.mulvo.reveal";

    explicit PolkitOwnerAuth(std::string action = revealAction);
    // Pending asks are cancelled; their callbacks never run.
    ~PolkitOwnerAuth() override;
    PolkitOwnerAuth(const PolkitOwnerAuth&) = delete;
    PolkitOwnerAuth& operator=(const PolkitOwnerAuth&) = delete;

    void ask(const std::string& reason, Done done) override;

    struct Shared;

private:
    std::string action_;
    std::shared_ptr<Shared> shared_;
};

} // namespace mulvo
