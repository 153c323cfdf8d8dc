#pragma once
#include <map>

#include "platform/PointerWatch.h"

namespace mulvo::test {

// A pointer the test presses by hand.
class FakePointerWatch final : public PointerWatch {
public:
    int listen(Listener listener) override {
        listeners_.emplace(nextID_, std::move(listener));
        return nextID_++;
    }
    void stop(int id) override { listeners_.erase(id); }

    void press(const Press& press) {
        const auto listeners = listeners_;
        for (const auto& [id, listener] : listeners)
            if (listeners_.contains(id)) listener(press);
    }
    bool listened() const { return !listeners_.empty(); }

private:
    std::map<int, Listener> listeners_;
    int nextID_ = 1;
};

} // namespace mulvo::test
