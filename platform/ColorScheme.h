#pragma once
#include <functional>

namespace mulvo {

enum class Brightness { light, dark };

// The desktop's light or dark preference, followed while the program runs.
class ColorScheme {
public:
    using Changed = std::function<void(Brightness)>;

    virtual ~ColorScheme() = default;
    virtual Brightness current() const = 0;
    // `changed` runs on the main thread after each change of current(); one
    // listener, replaced by the next call.
    virtual void onChange(Changed changed) = 0;
};

} // namespace mulvo
