#pragma once
#include <functional>
#include <string>

namespace mulvo {

// What came of asking the owner to prove who they are.
struct OwnerAuthAnswer {
    enum class Outcome {
        passed,      // the owner authenticated
        refused,     // the owner cancelled, or gave a wrong password
        unavailable, // nobody could be asked (no service, an error)
        noAgent,     // no authentication agent runs in the session to ask
    };
    Outcome outcome = Outcome::unavailable;
    // Why nobody could be asked, for the log; empty otherwise.
    std::string why{};

    bool passed() const { return outcome == Outcome::passed; }
};

// Asks the owner of the session for their password before a secret is shown
// or pasted.
class OwnerAuth {
public:
    using Done = std::function<void(OwnerAuthAnswer)>;

    virtual ~OwnerAuth() = default;
    // Asks once, without any grace period. `reason` says what the answer is
    // for; a desktop whose prompt has a fixed text may leave it out. `done`
    // runs exactly once, on the main thread, later, unless the service is
    // destroyed first.
    virtual void ask(const std::string& reason, Done done) = 0;
};

} // namespace mulvo
