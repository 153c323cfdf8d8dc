#pragma once
#include "platform/ColorScheme.h"

namespace mulvo::test {

// The desktop's scheme, switched by the test.
class FakeColorScheme final : public ColorScheme {
public:
    Brightness current() const override { return current_; }
    void onChange(Changed changed) override { changed_ = std::move(changed); }

    void set(Brightness brightness) {
        current_ = brightness;
        if (changed_) changed_(brightness);
    }

private:
    Brightness current_ = Brightness::light;
    Changed changed_;
};

} // namespace mulvo::test
