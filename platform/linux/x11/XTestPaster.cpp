#include "platform/linux/x11/XTestPaster.h"

#include <algorithm>
#include <cstring>

#include <xcb/xtest.h>

#include "platform/LogSink.h"

namespace mulvo {

namespace {
bool isDown(const std::array<std::uint8_t, 32>& keys, xcb_keycode_t key) { return (keys[key / 8] >> (key % 8)) & 1U; }
// Far deeper than any window tree; a bound against a loop.
constexpr int maxDepth = 256;
} // namespace

XTestPaster::XTestPaster() : keyboard_(x_) {
    if (!x_.ok()) {
        Log::appError("The paste couldn't connect to the X server");
        return;
    }
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(x_.get(), &xcb_test_id);
    hasXTest_ = xtest && xtest->present;
    if (!hasXTest_) Log::appError("The X server has no XTEST extension; pasting for you is off");
}

bool XTestPaster::available() { return hasXTest_ && !xcb_connection_has_error(x_.get()); }

int XTestPaster::keyCode(char32_t character, int fallback) {
    if (!x_.ok() || !keyboard_.load()) return fallback;
    const auto key = keyboard_.keyTyping(character);
    return key ? *key : fallback;
}

std::optional<std::array<std::uint8_t, 32>> XTestPaster::keysDown() {
    xcb_connection_t* c = x_.get();
    const XcbReply<xcb_query_keymap_reply_t> reply(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!reply) return std::nullopt;
    std::array<std::uint8_t, 32> keys{};
    std::memcpy(keys.data(), reply->keys, keys.size());
    return keys;
}

void XTestPaster::post(std::uint8_t type, xcb_keycode_t key) {
    xcb_test_fake_input(x_.get(), type, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

bool XTestPaster::focusWithin(xcb_window_t window) {
    xcb_connection_t* c = x_.get();
    const XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // No focus, or keys following the pointer: no window of ours to name.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return false;
    // The server hands each client its ids from a base of its own: the bits
    // above the id mask name the client.
    const std::uint32_t clientBits = ~xcb_get_setup(c)->resource_id_mask;
    if ((focus->focus & clientBits) != (window & clientBits)) return false;
    xcb_window_t at = focus->focus;
    for (int depth = 0; depth < maxDepth && at != XCB_NONE; ++depth) {
        if (at == window) return true;
        if (at == x_.root()) return false;
        const XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, at), nullptr));
        if (!tree) return false;
        at = tree->parent;
    }
    return false;
}

bool XTestPaster::keyboardFree() {
    xcb_connection_t* c = x_.get();
    const XcbReply<xcb_grab_keyboard_reply_t> grab(xcb_grab_keyboard_reply(
        c, xcb_grab_keyboard(c, 0, x_.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr));
    if (!grab || grab->status != XCB_GRAB_STATUS_SUCCESS) return false;
    xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
    return true;
}

bool XTestPaster::pressControl(int keyCode, bool shift, std::uint32_t window, const std::function<void()>& beforeKeys) {
    if (!available() || keyCode < 8 || keyCode > 255 || window == XCB_NONE || !keyboard_.loadModifiers()) return false;
    xcb_connection_t* c = x_.get();
    // While the server is ours no other client is heard: nothing can take the
    // focus or the keyboard between the checks and the keys, which the server
    // delivers as it takes them in.
    xcb_grab_server(c);
    const bool clear = focusWithin(window) && keyboardFree();
    if (clear) {
        if (beforeKeys) beforeKeys();
        type(static_cast<xcb_keycode_t>(keyCode), shift);
    }
    xcb_ungrab_server(c);
    // A round trip: the keys are in before the caller goes on.
    keysDown();
    return clear;
}

void XTestPaster::type(xcb_keycode_t key, bool shift) {
    const auto before = keysDown();
    if (!before) return;
    std::vector<xcb_keycode_t> held;
    for (const xcb_keycode_t modifier : keyboard_.modifierKeys())
        if (isDown(*before, modifier)) held.push_back(modifier);
    for (const xcb_keycode_t modifier : held) post(XCB_KEY_RELEASE, modifier);
    // The server drops the release of a key held on another device (a real
    // keyboard): pressing such a key again would leave it stuck down after
    // the user lets go, so only the keys that did go up are pressed again.
    const auto after = keysDown();
    if (!after) return;
    std::erase_if(held, [&](xcb_keycode_t modifier) { return isDown(*after, modifier); });

    const xcb_keycode_t control = keyboard_.controlKey().value_or(fallbackControl);
    const xcb_keycode_t shiftKey = keyboard_.shiftKey().value_or(fallbackShift);
    post(XCB_KEY_PRESS, control);
    if (shift) post(XCB_KEY_PRESS, shiftKey);
    post(XCB_KEY_PRESS, key);
    post(XCB_KEY_RELEASE, key);
    if (shift) post(XCB_KEY_RELEASE, shiftKey);
    post(XCB_KEY_RELEASE, control);
    for (const xcb_keycode_t again : held) post(XCB_KEY_PRESS, again);
}

} // namespace mulvo
