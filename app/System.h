#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/OwnerAuth.h"

namespace mulvo {

// Asks for the owner's password before a hushed secret is shown or pasted. A
// pass is honoured for `grace`, so that a peek followed by a paste asks once.
//
// It fails closed: when nobody can be asked the answer is `unavailable`, never
// a pass. The grace is measured on the monotonic clock, so setting the wall
// clock back does not stretch it, and time asleep counts.
class Gate {
public:
    static constexpr Seconds grace{20};
    using Answer = OwnerAuthAnswer;
    using Done = std::function<void(Answer)>;

    // Both outlive the gate.
    Gate(OwnerAuth& auth, Clock& clock);

    // Always asks; records nothing.
    void check(const std::string& reason, Done done);
    // Passes at once while the last recorded pass is younger than `grace`;
    // otherwise asks and records a pass, dated when the answer came.
    void checkRecent(const std::string& reason, Done done);

private:
    OwnerAuth& auth_;
    Clock& clock_;
    // Shared with pending answers, which may outlive the gate.
    std::shared_ptr<std::optional<MonotonicTime>> lastPassed_;
};

} // namespace mulvo
