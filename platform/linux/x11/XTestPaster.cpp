#include "platform/linux/x11/XTestPaster.h"

#include <algorithm>
#include <cstring>

#include <xcb/xtest.h>

#include "platform/LogSink.h"

namespace mulvo {

namespace {
bool isDown(const std::array<std::uint8_t, 32>& keys, xcb_keycode_t key) { return (keys[key / 8] >> (key % 8)) & 1U; }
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

void XTestPaster::pressControl(int keyCode, bool shift) {
    if (!available() || keyCode < 8 || keyCode > 255 || !keyboard_.loadModifiers()) return;
    const auto before = keysDown();
    if (!before) return;
    std::vector<xcb_keycode_t> held;
    for (const xcb_keycode_t key : keyboard_.modifierKeys())
        if (isDown(*before, key)) held.push_back(key);
    for (const xcb_keycode_t key : held) post(XCB_KEY_RELEASE, key);
    // The server drops the release of a key held on another device (a real
    // keyboard): pressing such a key again would leave it stuck down after
    // the user lets go, so only the keys that did go up are pressed again.
    const auto after = keysDown();
    if (!after) return;
    std::erase_if(held, [&](xcb_keycode_t key) { return isDown(*after, key); });

    const xcb_keycode_t control = keyboard_.controlKey().value_or(fallbackControl);
    const auto key = static_cast<xcb_keycode_t>(keyCode);
    const xcb_keycode_t shiftKey = keyboard_.shiftKey().value_or(fallbackShift);
    post(XCB_KEY_PRESS, control);
    if (shift) post(XCB_KEY_PRESS, shiftKey);
    post(XCB_KEY_PRESS, key);
    post(XCB_KEY_RELEASE, key);
    if (shift) post(XCB_KEY_RELEASE, shiftKey);
    post(XCB_KEY_RELEASE, control);
    for (const xcb_keycode_t again : held) post(XCB_KEY_PRESS, again);
    // A round trip: the keys are in before the caller goes on.
    keysDown();
}

} // namespace mulvo
