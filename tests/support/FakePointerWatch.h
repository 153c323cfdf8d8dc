/*
 * A pointer watch the test drives by hand: listen() and stop() add and drop callbacks in a
 * Listeners list, and press() hands one press to the registered listeners.
 */
#pragma once
#include "platform/Listeners.h"
#include "platform/PointerWatch.h"

namespace mulvo::test {

// A pointer the test presses by hand.
class FakePointerWatch final : public PointerWatch {
public:
    int listen(Listener listener) override { return listeners_.add(std::move(listener)); }
    void stop(int id) override { listeners_.remove(id); }

    void press(const Press& press) { listeners_.call(press); }
    // Lets a test check whether the code subscribed, or has stopped.
    bool listened() const { return !listeners_.empty(); }

private:
    Listeners<Press> listeners_;
};

} // namespace mulvo::test
