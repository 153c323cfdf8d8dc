#pragma once
#include "platform/KeyTap.h"

namespace mulvo::test {

// A key tap whose caught pastes the test makes up, on the test's thread.
class FakeKeyTap final : public KeyTap {
public:
    bool start(Decide decide) override {
        ++starts;
        if (startable) decide_ = std::move(decide);
        return startable;
    }
    void setGuarding(bool value) override { guarding = value; }
    void stop() override { decide_ = nullptr; }

    // A paste caught now; true when the guard holds it.
    bool press(const TappedPaste& paste) { return decide_ && decide_(paste); }

    bool startable = true;
    int starts = 0;
    bool guarding = false;

private:
    Decide decide_;
};

} // namespace mulvo::test
