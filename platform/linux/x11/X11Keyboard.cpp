/*
 * Reads the server's keyboard through xkbcommon-x11 on a borrowed connection. The constructor sets
 * XKB up and finds the core keyboard device. load() compiles that device's keymap, notes the
 * effective layout group and reads the core modifier map into modifiers_. The queries answer from
 * those copies without further requests, and before a successful load they give absent, 0 or
 * nothing.
 */
#include "platform/linux/x11/X11Keyboard.h"

#include <algorithm>

#include <xkbcommon/xkbcommon-x11.h>

namespace mulvo {

namespace {
struct FreeState {
    void operator()(xkb_state* state) const { xkb_state_unref(state); }
};
using State = std::unique_ptr<xkb_state, FreeState>;

// Row indices of the core modifier map, in X's fixed order.
constexpr std::size_t lockRow = 1;
constexpr std::size_t shiftRow = 0;
constexpr std::size_t controlRow = 2;
} // namespace

X11Keyboard::X11Keyboard(XcbConnection& x) : x_(x) {
    // Each early return leaves device_ at -1, so ok() is false and load() refuses.
    if (!x_.ok()) return;
    if (!xkb_x11_setup_xkb_extension(x_.get(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return;
    context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context_) return;
    device_ = xkb_x11_get_core_keyboard_device_id(x_.get());
}

X11Keyboard::~X11Keyboard() = default;

bool X11Keyboard::load() {
    if (!ok()) return false;
    keymap_.reset(xkb_x11_keymap_new_from_device(context_.get(), x_.get(), device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap_) return false;
    const State state(xkb_x11_state_new_from_device(keymap_.get(), x_.get(), device_));
    // The effective group comes from a state read off the device; without a state, it is group 0.
    group_ = state ? xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    // The result is the modifier map's: the new keymap stays even when that read fails.
    return loadModifiers();
}

bool X11Keyboard::loadModifiers() {
    if (!x_.ok()) return false;
    xcb_connection_t* c = x_.get();
    const XcbReply<xcb_get_modifier_mapping_reply_t> reply(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!reply) return false;
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(reply.get());
    // Each row has keycodes_per_modifier slots, with zero marking an unused slot; with 2 per row,
    // a row holding 66 and 0 keeps only 66.
    const std::size_t perRow = reply->keycodes_per_modifier;
    for (std::size_t row = 0; row < modifiers_.size(); ++row) {
        modifiers_[row].clear();
        for (std::size_t i = 0; i < perRow; ++i)
            if (const xcb_keycode_t key = keys[row * perRow + i]; key != 0) modifiers_[row].push_back(key);
    }
    return true;
}

std::optional<xcb_keycode_t> X11Keyboard::keyNamed(const char* name) const {
    if (!keymap_) return std::nullopt;
    const xkb_keycode_t key = xkb_keymap_key_by_name(keymap_.get(), name);
    // Core X keycodes are 8-bit, so a larger XKB code can't be returned as one.
    if (key == XKB_KEYCODE_INVALID || key > 255) return std::nullopt;
    return static_cast<xcb_keycode_t>(key);
}

std::optional<xcb_keycode_t> X11Keyboard::keyTyping(char32_t character) const {
    if (!keymap_) return std::nullopt;
    // A state with the current group and nothing held or locked.
    const State state(xkb_state_new(keymap_.get()));
    if (!state) return std::nullopt;
    // Only the group is set, so each key yields its unmodified level and shifted symbols never
    // match.
    xkb_state_update_mask(state.get(), 0, 0, 0, 0, 0, group_);
    const xkb_keycode_t last = std::min<xkb_keycode_t>(xkb_keymap_max_keycode(keymap_.get()), 255);
    // Scans from the lowest valid X keycode, 8, up to 255; the lowest key that matches wins.
    for (xkb_keycode_t key = std::max<xkb_keycode_t>(xkb_keymap_min_keycode(keymap_.get()), 8); key <= last; ++key)
        if (xkb_state_key_get_utf32(state.get(), key) == character) return static_cast<xcb_keycode_t>(key);
    return std::nullopt;
}

std::uint16_t X11Keyboard::modifierHolding(xkb_keysym_t keysym) const {
    if (!keymap_) return 0;
    for (std::size_t row = 0; row < modifiers_.size(); ++row)
        for (const xcb_keycode_t key : modifiers_[row]) {
            const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap_.get(), key);
            for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
                const xkb_level_index_t levels = xkb_keymap_num_levels_for_key(keymap_.get(), key, layout);
                for (xkb_level_index_t level = 0; level < levels; ++level) {
                    const xkb_keysym_t* syms = nullptr;
                    const int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), key, layout, level, &syms);
                    // Every layout and level of every modifier key is searched; Num_Lock on a key
                    // in row 4 (Mod2) gives 0x10.
                    if (count > 0 && std::find(syms, syms + count, keysym) != syms + count)
                        return static_cast<std::uint16_t>(1U << row);
                }
            }
        }
    return 0;
}

std::vector<xcb_keycode_t> X11Keyboard::modifierKeys() const {
    std::vector<xcb_keycode_t> keys;
    for (std::size_t row = 0; row < modifiers_.size(); ++row)
        if (row != lockRow) keys.insert(keys.end(), modifiers_[row].begin(), modifiers_[row].end());
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

std::optional<xcb_keycode_t> X11Keyboard::controlKey() const {
    // The first nonzero slot of the Control row, as the server listed it; absent before a
    // successful load.
    if (modifiers_[controlRow].empty()) return std::nullopt;
    return modifiers_[controlRow].front();
}

std::optional<xcb_keycode_t> X11Keyboard::shiftKey() const {
    if (modifiers_[shiftRow].empty()) return std::nullopt;
    return modifiers_[shiftRow].front();
}

} // namespace mulvo
