#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/PasteSynthesis.h"

namespace mulvo::test {

// A display that records the keys it is asked to type.
class FakePasteSynthesis final : public PasteSynthesis {
public:
    bool available() override { return hasXTest; }
    int keyCode(char32_t character, int fallback) override {
        const auto found = layout.find(character);
        return found == layout.end() ? fallback : found->second;
    }
    bool pressControl(int keyCode, bool shift, std::uint32_t window, const std::function<void()>& beforeKeys) override {
        if (focus && window != *focus) return false;
        beforeKeys();
        journal.push_back((shift ? "Ctrl+Shift+" : "Ctrl+") + std::to_string(keyCode));
        return true;
    }

    bool hasXTest = true;
    // The window with the keyboard focus when the test says; else whichever
    // window the keys are for has it.
    std::optional<std::uint32_t> focus;
    // The key of each character on the current layout. Filled by a function:
    // GCC 12 takes an initializer list here for uninitialized at -O2.
    std::map<char32_t, int> layout = usLayout();
    // What happened, in order; a test may add its own entries.
    std::vector<std::string> journal;

private:
    static std::map<char32_t, int> usLayout() {
        std::map<char32_t, int> keys;
        keys.emplace(U'v', 55);
        return keys;
    }
};

} // namespace mulvo::test
