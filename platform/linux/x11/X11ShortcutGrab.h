#pragma once
#include <cstdint>
#include <vector>

#include <QObject>

#include "platform/ShortcutGrab.h"
#include "platform/linux/x11/X11Keyboard.h"
#include "platform/linux/x11/XcbConnection.h"

class QSocketNotifier;

namespace mulvo {

// Passive grabs of the key named AB04 on the root window, one per lock state,
// on a connection of its own. XKB's detectable auto-repeat makes a held key
// one press.
class X11ShortcutGrab final : public ShortcutGrab {
public:
    // The key of the V position when the keymap names no AB04.
    static constexpr xcb_keycode_t fallbackKey = 55;

    X11ShortcutGrab();
    ~X11ShortcutGrab() override;
    X11ShortcutGrab(const X11ShortcutGrab&) = delete;
    X11ShortcutGrab& operator=(const X11ShortcutGrab&) = delete;

    bool grab(const ShortcutModifiers& modifiers) override;
    std::uint32_t keyCode() const override { return key_; }
    void onPress(std::function<void()> callback) override;

private:
    bool connected();
    void release();
    void pump();

    XcbConnection x_;
    X11Keyboard keyboard_;
    QObject context_;
    QSocketNotifier* events_ = nullptr; // owned by context_
    std::function<void()> onPress_;
    xcb_keycode_t key_ = fallbackKey;
    // The modifier masks grabbed with key_, one per lock state.
    std::vector<std::uint16_t> held_;
    bool down_ = false;
    bool lost_ = false;
};

} // namespace mulvo
