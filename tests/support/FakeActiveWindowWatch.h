#pragma once
#include "platform/ActiveWindowWatch.h"
#include "platform/Listeners.h"

namespace mulvo::test {

// A window manager the test switches windows for by hand.
class FakeActiveWindowWatch final : public ActiveWindowWatch {
public:
    int listen(Listener listener) override { return listeners_.add(std::move(listener)); }
    void stop(int id) override { listeners_.remove(id); }

    void activate(std::uint32_t window) { listeners_.call(window); }
    bool listened() const { return !listeners_.empty(); }

private:
    Listeners<std::uint32_t> listeners_;
};

} // namespace mulvo::test
