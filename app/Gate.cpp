#include "app/System.h"

namespace mulvo {

Gate::Gate(OwnerAuth& auth, Clock& clock)
    : auth_(auth),
      clock_(clock),
      lastPassed_(std::make_shared<std::optional<MonotonicTime>>()) {}

void Gate::check(const std::string& reason, Done done) { auth_.ask(reason, std::move(done)); }

void Gate::checkRecent(const std::string& reason, Done done) {
    if (*lastPassed_ && clock_.monotonic() - **lastPassed_ < grace) return done({Answer::Outcome::passed, {}});
    std::weak_ptr<std::optional<MonotonicTime>> lastPassed = lastPassed_;
    Clock& clock = clock_;
    auth_.ask(reason, [lastPassed, &clock, done = std::move(done)](Answer answer) {
        if (auto recorded = lastPassed.lock(); recorded && answer.passed()) *recorded = clock.monotonic();
        done(std::move(answer));
    });
}

} // namespace mulvo
