#pragma once
#include <cstdint>

#include <QStringList>
#include <xcb/xcb.h>

#include "platform/linux/x11/XcbConnection.h"
#include "support/DesktopSupport.h"

namespace mulvo::test {

// The test's own view of the session's keyboard, beside the code under test.
class KeyboardSession {
public:
    // The V position of the US layout, and the keys around it the tests use.
    static constexpr xcb_keycode_t keyV = 55;
    static constexpr xcb_keycode_t keyShift = 50;

    // Types with xdotool; `keys` as its command line takes them.
    static void xdotool(const QStringList& keys) { runOutside("xdotool", keys); }
    static void layout(const QStringList& names) { runOutside("setxkbmap", names); }

    // The modifier and lock bits in effect now.
    std::uint16_t modifiers() {
        const XcbReply<xcb_query_pointer_reply_t> reply(
            xcb_query_pointer_reply(x.get(), xcb_query_pointer(x.get(), x.root()), nullptr));
        return reply ? reply->mask : 0;
    }
    bool isDown(xcb_keycode_t key) {
        const XcbReply<xcb_query_keymap_reply_t> reply(
            xcb_query_keymap_reply(x.get(), xcb_query_keymap(x.get()), nullptr));
        return reply && ((reply->keys[key / 8] >> (key % 8)) & 1U);
    }

    XcbConnection x;
};

} // namespace mulvo::test
