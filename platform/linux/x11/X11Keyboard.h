#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/linux/x11/XcbConnection.h"

namespace mulvo {

// The server's keyboard on a connection: the keymap through xkbcommon and the
// core modifier map, both read afresh by load(), since layouts change at will.
class X11Keyboard {
public:
    // Sets the connection up for XKB; ok() is false when the server has none.
    explicit X11Keyboard(XcbConnection& x);
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    bool ok() const { return device_ >= 0; }
    // Reads the keymap, the layout group in use and the modifier map; false
    // when the server did not answer.
    bool load();
    // Reads the modifier map alone.
    bool loadModifiers();

    // The key code of an XKB key name ("AB04"), or absent.
    std::optional<xcb_keycode_t> keyNamed(const char* name) const;
    // The lowest key code that types exactly `character` without modifiers in
    // the current group, or absent.
    std::optional<xcb_keycode_t> keyTyping(char32_t character) const;
    // The modifier bit whose keys include one that carries `keysym`, or 0.
    std::uint16_t modifierHolding(xkb_keysym_t keysym) const;
    // The keys of every modifier but Lock, lowest first without repeats.
    std::vector<xcb_keycode_t> modifierKeys() const;
    // The first key of the Control modifier, or absent.
    std::optional<xcb_keycode_t> controlKey() const;
    // The first key of the Shift modifier, or absent.
    std::optional<xcb_keycode_t> shiftKey() const;

private:
    struct FreeKeymap {
        void operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }
    };
    struct FreeContext {
        void operator()(xkb_context* context) const { xkb_context_unref(context); }
    };

    XcbConnection& x_;
    std::int32_t device_ = -1;
    std::unique_ptr<xkb_context, FreeContext> context_;
    std::unique_ptr<xkb_keymap, FreeKeymap> keymap_;
    xkb_layout_index_t group_ = 0;
    // The core modifier map: eight rows (Shift, Lock, Control, Mod1..Mod5).
    std::array<std::vector<xcb_keycode_t>, 8> modifiers_;
};

} // namespace mulvo
