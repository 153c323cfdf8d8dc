#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/ShortcutGrab.h"

namespace mulvo::test {

// A keyboard where the test plays the user and the other programs.
class FakeShortcutGrab final : public ShortcutGrab {
public:
    bool grab(const ShortcutModifiers& modifiers) override {
        held.reset();
        if (std::find(takenElsewhere.begin(), takenElsewhere.end(), modifiers) != takenElsewhere.end()) return false;
        held = modifiers;
        return true;
    }
    void onPress(std::function<void()> callback) override { callback_ = std::move(callback); }
    std::uint32_t keyCode() const override { return key; }

    // The user presses V with `modifiers`; it reaches the program only when held.
    void press(const ShortcutModifiers& modifiers) const {
        if (held == modifiers && callback_) callback_();
    }

    std::optional<ShortcutModifiers> held;
    // The key the combination sits on: the V position of the US layout.
    std::uint32_t key = 55;
    // Combinations other programs hold.
    std::vector<ShortcutModifiers> takenElsewhere;

private:
    std::function<void()> callback_;
};

} // namespace mulvo::test
