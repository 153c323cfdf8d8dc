#pragma once
#include "platform/LoginItem.h"

namespace mulvo::test {

// A login item the test grants or refuses: `set` changes the registration
// only while `refuse` is false, and `isOn` reads it back unless the test
// holds it off (a registration waiting for approval, say).
class FakeLoginItem final : public LoginItem {
public:
    bool isOn() override { return registered && !heldOff; }
    void set(bool on) override {
        ++sets;
        if (!refuse) registered = on;
    }

    bool registered = false;
    bool refuse = false;
    bool heldOff = false;
    int sets = 0;
};

} // namespace mulvo::test
