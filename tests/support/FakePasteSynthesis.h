#pragma once
#include <map>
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
    void pressControl(int keyCode, bool shift) override {
        journal.push_back((shift ? "Ctrl+Shift+" : "Ctrl+") + std::to_string(keyCode));
    }

    bool hasXTest = true;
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
