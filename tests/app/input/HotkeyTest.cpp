/*
 * Tests Hotkey against a fake shortcut grab and a manual clock. A press from the grab only queues
 * a turn on the clock. The action is read when that turn runs, so runPending is what makes
 * anything happen. The tests also check that a failed registration drops the shortcut held before,
 * and which modifier set each PickerShortcut grabs.
 */
#include "app/Hotkey.h"

#include <memory>

#include <gtest/gtest.h>

#include "support/FakeShortcutGrab.h"
#include "support/ManualClock.h"

namespace mulvo {
namespace {

// The modifier sets grab.held must show for controlOptionV and controlCommandV, and the
// combinations that grab.press simulates.
constexpr ShortcutModifiers controlAlt{.control = true, .alt = true};
constexpr ShortcutModifiers controlSuper{.control = true, .super = true};

class HotkeyTest : public testing::Test {
protected:
    test::FakeShortcutGrab grab;
    test::ManualClock clock;
    // Held by pointer so that a test can destroy the Hotkey with reset while a turn is still
    // queued on the clock.
    std::unique_ptr<Hotkey> hotkey = std::make_unique<Hotkey>(grab, clock);
    int runs = 0;
};

TEST_F(HotkeyTest, ThePressRunsTheActionOnALaterTurnReadingItThen) {
    ASSERT_TRUE(hotkey->registerShortcut(PickerShortcut::controlOptionV));
    grab.press(controlAlt);
    // One turn is queued and nothing has run yet; the action is assigned only after the press.
    EXPECT_EQ(clock.pendingCount(), 1U);
    // Set after the press: the turn reads the action when it runs.
    hotkey->action = [this] { ++runs; };
    EXPECT_EQ(runs, 0);
    clock.runPending();
    EXPECT_EQ(runs, 1);
}

TEST_F(HotkeyTest, APressWithoutActionOrAfterTheHotkeyIsGoneDoesNothing) {
    ASSERT_TRUE(hotkey->registerShortcut(PickerShortcut::controlOptionV));
    grab.press(controlAlt);
    // This turn runs while action is still empty, so it counts nothing.
    clock.runPending();

    hotkey->action = [this] { ++runs; };
    grab.press(controlAlt);
    // The Hotkey is destroyed with a turn still pending: neither that turn nor a later press may
    // reach the action.
    hotkey.reset();
    clock.runPending();
    grab.press(controlAlt);
    clock.runPending();
    EXPECT_EQ(runs, 0);
}

TEST_F(HotkeyTest, ATakenCombinationLeavesNoShortcutNotEvenThePreviousOne) {
    hotkey->action = [this] { ++runs; };
    ASSERT_TRUE(hotkey->registerShortcut(PickerShortcut::controlOptionV));
    // Registering the shortcut already held succeeds again.
    ASSERT_TRUE(hotkey->registerShortcut(PickerShortcut::controlOptionV));
    grab.takenElsewhere.push_back(controlSuper);

    // Control+Super is taken, so this fails and leaves nothing held; the later press of
    // Control+Alt shows the previous grab is gone as well.
    EXPECT_FALSE(hotkey->registerShortcut(PickerShortcut::controlCommandV));
    EXPECT_FALSE(grab.held);
    grab.press(controlAlt);
    clock.runPending();
    EXPECT_EQ(runs, 0);
}

TEST(HotkeyModifiers, EachShortcutHoldsItsOwnCombination) {
    const std::pair<PickerShortcut, ShortcutModifiers> cases[] = {
        {PickerShortcut::controlOptionV, controlAlt},
        {PickerShortcut::controlCommandV, controlSuper},
        {PickerShortcut::shiftCommandV, {.shift = true, .super = true}},
        {PickerShortcut::optionCommandV, {.alt = true, .super = true}},
    };
    test::FakeShortcutGrab grab;
    test::ManualClock clock;
    Hotkey hotkey(grab, clock);
    for (const auto& [shortcut, modifiers] : cases) {
        // Names the failing shortcut by its raw value in assertion messages.
        SCOPED_TRACE(std::string(PickerShortcuts::rawValue(shortcut)));
        ASSERT_TRUE(hotkey.registerShortcut(shortcut));
        EXPECT_EQ(grab.held, modifiers);
    }
}

} // namespace
} // namespace mulvo
