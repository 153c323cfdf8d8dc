#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "platform/PasteSynthesis.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "platform/linux/x11/XcbConnection.h"

namespace mulvo {

// Synthesised keys through the XTEST extension, on a connection of its own.
class XTestPaster final : public PasteSynthesis {
public:
    // The Control key when the modifier map names none.
    static constexpr xcb_keycode_t fallbackControl = 37;
    // The Shift key when the modifier map names none.
    static constexpr xcb_keycode_t fallbackShift = 50;

    XTestPaster();

    bool available() override;
    int keyCode(char32_t character, int fallback) override;
    bool pressControl(int keyCode, bool shift, std::uint32_t window, const std::function<void()>& beforeKeys) override;

private:
    // Whether the keyboard focus is `window`, or a window within it that the
    // same client made: any client may make a window inside another's.
    bool focusWithin(xcb_window_t window);
    // Whether no client holds the keyboard: our own grab, taken and let go, succeeds.
    bool keyboardFree();
    // Posts the keys of pressControl.
    void type(xcb_keycode_t key, bool shift);
    // The keys now down on the server, one bit per key code.
    std::optional<std::array<std::uint8_t, 32>> keysDown();
    void post(std::uint8_t type, xcb_keycode_t key);

    XcbConnection x_;
    X11Keyboard keyboard_;
    bool hasXTest_ = false;
};

} // namespace mulvo
