/*
 * Drives Hotkey over a real X11 grab and the Qt scheduler, typing with xdotool in the session and
 * counting runs of the action. runsAfter waits until the program has handled the server events
 * that the typing produced, so a press handled on a later turn is still counted. A second
 * KeyboardSession connection reads the lock state, and it takes or releases competing grabs of V.
 * Those grabs show that a failed registration keeps no part of its grab and drops the previous
 * shortcut too.
 */
#include "app/Hotkey.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "KeyboardSession.h"
#include "support/ServerHandled.h"
#include "platform/linux/x11/X11ShortcutGrab.h"
#include "platform/qt/QtScheduler.h"

namespace mulvo {
namespace {

using test::KeyboardSession;

class HotkeyX11Test : public testing::Test {
protected:
    void SetUp() override {
        // The US layout puts V at KeyboardSession::keyV, the key code grabElsewhere grabs
        // directly.
        KeyboardSession::layout({"us"});
        hotkey.action = [this] { ++runs; };
    }

    // Presses `keys`; the number of runs once the program has handled them.
    int runsAfter(const QStringList& keys) {
        const int before = runs;
        KeyboardSession::xdotool(keys);
        // Fails the test when the program did not catch up with the server in time.
        EXPECT_TRUE(test::handledServerEvents());
        return runs - before;
    }

    // Another client's passive grab of V with `mask`; true when the server granted it.
    bool grabElsewhere(std::uint16_t mask) {
        xcb_generic_error_t* error = xcb_request_check(
            other.x.get(), xcb_grab_key_checked(other.x.get(), 0, other.x.root(), mask, KeyboardSession::keyV,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        // Only whether an error came back matters; free of a null pointer does nothing.
        std::free(error);
        return error == nullptr;
    }
    // Checked, so the server has let go before this connection grabs again.
    void releaseElsewhere(std::uint16_t mask) {
        std::free(xcb_request_check(
            other.x.get(), xcb_ungrab_key_checked(other.x.get(), KeyboardSession::keyV, other.x.root(), mask)));
    }

    KeyboardSession other;
    X11ShortcutGrab grab;
    QtScheduler scheduler;
    // Declared after grab and scheduler, so it is built after them and destroyed before them.
    Hotkey hotkey{grab, scheduler};
    int runs = 0;
};

TEST_F(HotkeyX11Test, APressRunsTheActionOnceWhateverLockIsOn) {
    ASSERT_TRUE(hotkey.registerShortcut(PickerShortcut::controlOptionV));
    // Each lock adds its bit to the modifier state; the test expects exactly one run under each.
    const std::pair<const char*, std::uint16_t> locks[] = {
        {nullptr, 0}, {"Num_Lock", XCB_MOD_MASK_2}, {"Caps_Lock", XCB_MOD_MASK_LOCK}};
    for (const auto& [lock, bit] : locks) {
        SCOPED_TRACE(lock ? lock : "no lock");
        // Pressing the lock key turns it on; the same press after the check turns it off, so the
        // next case starts with no lock.
        if (lock) KeyboardSession::xdotool({"key", lock});
        // Checks that only this case's lock bit is set before the shortcut is typed.
        ASSERT_EQ(other.modifiers() & (XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK), bit);
        EXPECT_EQ(runsAfter({"key", "ctrl+alt+v"}), 1);
        if (lock) KeyboardSession::xdotool({"key", lock});
    }
}

TEST_F(HotkeyX11Test, KeysHeldForASecondRunTheActionOnce) {
    ASSERT_TRUE(hotkey.registerShortcut(PickerShortcut::controlOptionV));
    // A second-long hold may bring key repeats, yet only one run is expected.
    EXPECT_EQ(runsAfter({"keydown", "ctrl+alt+v", "sleep", "1", "keyup", "ctrl+alt+v"}), 1);
}

TEST_F(HotkeyX11Test, EachShortcutFiresOnItsOwnCombinationOnly) {
    const std::pair<PickerShortcut, QString> cases[] = {
        {PickerShortcut::controlOptionV, "ctrl+alt+v"},
        {PickerShortcut::controlCommandV, "ctrl+super+v"},
        {PickerShortcut::shiftCommandV, "shift+super+v"},
        {PickerShortcut::optionCommandV, "alt+super+v"},
    };
    for (const auto& [shortcut, own] : cases) {
        SCOPED_TRACE(own.toStdString());
        // Each registration replaces the previous one, so shortcuts registered earlier are among
        // the combinations that must not fire.
        ASSERT_TRUE(hotkey.registerShortcut(shortcut));
        QStringList others{"key"};
        for (const auto& [_, keys] : cases)
            if (keys != own) others << keys;
        // Ctrl, Alt or Super alone with V, typed in the same xdotool command as the other
        // shortcuts, must not fire either.
        others << "ctrl+v"
               << "alt+v"
               << "super+v";
        EXPECT_EQ(runsAfter(others), 0);
        EXPECT_EQ(runsAfter({"key", own}), 1);
    }
}

TEST_F(HotkeyX11Test, RegisteringTheHeldShortcutAgainKeepsIt) {
    ASSERT_TRUE(hotkey.registerShortcut(PickerShortcut::controlOptionV));
    // Registering again must not drop the grab already held.
    ASSERT_TRUE(hotkey.registerShortcut(PickerShortcut::controlOptionV));
    EXPECT_EQ(runsAfter({"key", "ctrl+alt+v"}), 1);
}

TEST_F(HotkeyX11Test, ACombinationHeldElsewhereLeavesNoShortcutAndNoPartOfIt) {
    constexpr std::uint16_t controlSuper = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4;
    ASSERT_TRUE(hotkey.registerShortcut(PickerShortcut::controlOptionV));
    // Only the CapsLock variant is taken: the others, granted first, must go too.
    ASSERT_TRUE(grabElsewhere(controlSuper | XCB_MOD_MASK_LOCK));

    // The CapsLock variant is taken, so registration fails, and no run follows a press of the
    // earlier Control+Alt shortcut.
    EXPECT_FALSE(hotkey.registerShortcut(PickerShortcut::controlCommandV));
    EXPECT_EQ(runsAfter({"key", "ctrl+alt+v"}), 0);
    // These grabs succeed only because the plain and NumLock variants that this process was
    // granted have been released.
    EXPECT_TRUE(grabElsewhere(controlSuper));
    EXPECT_TRUE(grabElsewhere(controlSuper | XCB_MOD_MASK_2));

    // XCB_MOD_MASK_ANY releases the other client's grabs of V under every modifier set, which
    // frees Control+Super again.
    releaseElsewhere(XCB_MOD_MASK_ANY);
    EXPECT_TRUE(hotkey.registerShortcut(PickerShortcut::controlCommandV));
    EXPECT_EQ(runsAfter({"key", "ctrl+super+v"}), 1);
}

TEST_F(HotkeyX11Test, OnDvorakTheShortcutStaysOnThePositionOfV) {
    KeyboardSession::layout({"us", "dvorak"});
    // The grab follows the key position, not the symbol v.
    ASSERT_TRUE(hotkey.registerShortcut(PickerShortcut::controlOptionV));
    EXPECT_EQ(runsAfter({"key", "ctrl+alt+v"}), 0);
    // Dvorak's K sits where V is on the US layout.
    EXPECT_EQ(runsAfter({"key", "ctrl+alt+k"}), 1);
}

TEST_F(HotkeyX11Test, APressWithoutActionDoesNothing) {
    ASSERT_TRUE(hotkey.registerShortcut(PickerShortcut::controlOptionV));
    // The grab stays registered with no action; assigning an action again needs no new
    // registration.
    hotkey.action = nullptr;
    EXPECT_EQ(runsAfter({"key", "ctrl+alt+v"}), 0);
    hotkey.action = [this] { ++runs; };
    EXPECT_EQ(runsAfter({"key", "ctrl+alt+v"}), 1);
}

} // namespace
} // namespace mulvo
