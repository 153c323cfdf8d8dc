/*
 * Holds a global hot key: passive grabs of one key with chosen modifiers on the root window, read
 * on a private X connection through a socket notifier. grab() drops earlier grabs, reloads the
 * keymap, resolves the key and modifier bits, then grabs once per Num Lock and Caps Lock
 * combination, so the key works with either lock on. If the server refuses any grab, all of them
 * are released. pump() turns the first press into onPress_ and ignores repeats until a release.
 * connected() shuts reading off once the connection breaks.
 */
#include "platform/linux/x11/X11ShortcutGrab.h"

#include <algorithm>
#include <cstdlib>

#include <QSocketNotifier>
// xcb's XKB header names a field "explicit", a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/LogSink.h"

namespace mulvo {

X11ShortcutGrab::X11ShortcutGrab() : keyboard_(x_) {
    if (!x_.ok()) {
        Log::appError("The hot key couldn't connect to the X server");
        return;
    }
    if (!keyboard_.ok()) {
        Log::appError("The X server has no XKB extension; the hot key is off");
        return;
    }
    xcb_connection_t* c = x_.get();
    // Without it a held key repeats as release and press pairs, and the
    // picker would open and close for as long as the keys are down.
    const std::uint32_t repeat = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
    // Waiting for the reply puts the flag in force before any event is read; the reply itself is
    // not needed.
    std::free(xcb_xkb_per_client_flags_reply(
        c, xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, repeat, repeat, 0, 0, 0), nullptr));
    events_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, &context_);
    QObject::connect(events_, &QSocketNotifier::activated, &context_, [this] { pump(); });
}

X11ShortcutGrab::~X11ShortcutGrab() { release(); }

void X11ShortcutGrab::onPress(std::function<void()> callback) { onPress_ = std::move(callback); }

bool X11ShortcutGrab::connected() {
    if (!x_.ok() || !keyboard_.ok() || lost_) return false;
    if (!xcb_connection_has_error(x_.get())) return true;
    lost_ = true;
    held_.clear();
    if (events_) events_->setEnabled(false);
    Log::appError("The hot key lost its X connection; it is off until the next start");
    return false;
}

void X11ShortcutGrab::release() {
    down_ = false;
    // down_ is reset first, so the next press after a new grab counts as fresh even if the release
    // was never seen.
    if (held_.empty() || !connected()) return;
    for (const std::uint16_t mask : held_) xcb_ungrab_key(x_.get(), key_, x_.root(), mask);
    held_.clear();
    xcb_flush(x_.get());
}

bool X11ShortcutGrab::grab(const ShortcutModifiers& modifiers) {
    release();
    if (!connected()) return false;
    // A failed keymap load may come from a broken connection; calling connected() again logs it
    // and stops reading if so.
    if (!keyboard_.load()) {
        connected();
        return false;
    }
    key_ = keyboard_.keyNamed("AB04").value_or(fallbackKey);
    // Alt and Super are whichever modifiers hold their left keys; Mod1 and
    // Mod4 by custom when none does.
    const auto bit = [this](xkb_keysym_t keysym, std::uint16_t usual) {
        const std::uint16_t found = keyboard_.modifierHolding(keysym);
        return found ? found : usual;
    };
    std::uint16_t mask = 0;
    if (modifiers.control) mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers.shift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers.alt) mask |= bit(XKB_KEY_Alt_L, XCB_MOD_MASK_1);
    if (modifiers.super) mask |= bit(XKB_KEY_Super_L, XCB_MOD_MASK_4);
    // This is 0 when no modifier holds Num Lock, and then the variants 0 and numLock coincide.
    const std::uint16_t numLock = keyboard_.modifierHolding(XKB_KEY_Num_Lock);

    std::vector<std::uint16_t> variants;
    for (const std::uint16_t locks :
         {std::uint16_t(0), numLock, std::uint16_t(XCB_MOD_MASK_LOCK), std::uint16_t(numLock | XCB_MOD_MASK_LOCK)}) {
        const auto variant = static_cast<std::uint16_t>(mask | locks);
        // Duplicates are skipped. Example: Control alone with Num Lock on Mod2 gives Control,
        // Control|Mod2, Control|Lock and Control|Mod2|Lock. With no Num Lock modifier it gives
        // only Control and Control|Lock.
        if (std::find(variants.begin(), variants.end(), variant) == variants.end()) variants.push_back(variant);
    }
    xcb_connection_t* c = x_.get();
    std::vector<xcb_void_cookie_t> cookies;
    cookies.reserve(variants.size());
    for (const std::uint16_t variant : variants)
        cookies.push_back(
            xcb_grab_key_checked(c, 0, x_.root(), variant, key_, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool taken = false;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        // An error, such as another client already holding this key and mask, marks the grab as
        // taken by someone else.
        if (xcb_generic_error_t* error = xcb_request_check(c, cookies[i])) {
            std::free(error);
            taken = true;
        } else {
            held_.push_back(variants[i]);
        }
    }
    // Replies may have brought events that the notifier will not announce.
    pump();
    // All or nothing: the variants that did succeed are ungrabbed too, so the hot key never works
    // in only some lock states.
    if (!taken) return true;
    release();
    return false;
}

void X11ShortcutGrab::pump() {
    if (!connected()) return;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.get())) {
        const auto type = event->response_type & 0x7f;
        const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
        // An empty held_ means no grab is in place, so presses of the key are ignored. Releases
        // still clear down_.
        if (type == XCB_KEY_PRESS && key->detail == key_ && !held_.empty()) {
            // Repeats of a held key come as presses alone.
            const bool repeat = down_;
            down_ = true;
            if (!repeat && onPress_) onPress_();
        } else if (type == XCB_KEY_RELEASE && key->detail == key_) {
            down_ = false;
        }
        std::free(event);
    }
    connected();
}

} // namespace mulvo
