#pragma once
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/OwnerAuth.h"

namespace mulvo::test {

// Owner authentication that waits for the test to answer for the owner.
class FakeOwnerAuth final : public OwnerAuth {
public:
    void ask(const std::string& reason, Done done) override {
        reasons.push_back(reason);
        pending_.push_back(std::move(done));
    }

    // Answers the oldest pending ask.
    void answer(OwnerAuthAnswer::Outcome outcome, std::string why = {}) {
        Done done = std::move(pending_.front());
        pending_.pop_front();
        done({outcome, std::move(why)});
    }
    std::size_t pending() const { return pending_.size(); }

    // Every reason asked with, in order.
    std::vector<std::string> reasons;

private:
    std::deque<Done> pending_;
};

} // namespace mulvo::test
