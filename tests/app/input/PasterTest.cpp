/*
 * Tests Paster against a fake paste synthesis that journals the own-paste hook and each key chord
 * it sends. SetUp gives the fake the keyboard focus on one window and installs a hook that writes
 * to the same journal, so the order of the hook and the keys can be checked. The fake's layout
 * decides which key code is sent for v. The remaining tests check that a missing XTest or a focus
 * on another window sends nothing.
 */
#include "app/Paster.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FakePasteSynthesis.h"

namespace mulvo {
namespace {

using testing::ElementsAre;

class PasterTest : public testing::Test {
protected:
    test::FakePasteSynthesis display;
    Paster paster{display};
    void SetUp() override {
        // pressCommandV must be given this same window, or it sends nothing.
        display.focus = 0x2a00007;
        paster.ownPasteHook = [this] { display.journal.emplace_back("own paste"); };
    }
};

TEST_F(PasterTest, TheHookRunsBeforeCtrlWithTheKeyOfVOnTheLayout) {
    display.layout = {{U'v', 60}};
    EXPECT_TRUE(paster.pressCommandV(0x2a00007));
    EXPECT_THAT(display.journal, ElementsAre("own paste", "Ctrl+60"));
}

TEST_F(PasterTest, AShiftedPasteKeepsShiftAndIsMarkedToo) {
    EXPECT_TRUE(paster.pressCommandV(0x2a00007, true));
    // With no layout entries set, the chord uses key 55, and Shift is added to Ctrl.
    EXPECT_THAT(display.journal, ElementsAre("own paste", "Ctrl+Shift+55"));
}

TEST_F(PasterTest, ALayoutWithoutVPastesOnTheVPosition) {
    display.layout = {{U'м', 55}};
    EXPECT_TRUE(paster.pressCommandV(0x2a00007));
    EXPECT_THAT(display.journal, ElementsAre("own paste", "Ctrl+55"));
    // keyCode returns its second argument when no key on the layout types the character.
    EXPECT_EQ(paster.keyCode(U'v', 7), 7);
}

TEST_F(PasterTest, WithoutXTestNothingIsSentNorMarked) {
    display.hasXTest = false;
    EXPECT_FALSE(paster.allowed());
    EXPECT_FALSE(paster.pressCommandV(0x2a00007));
    EXPECT_TRUE(display.journal.empty());
}

TEST_F(PasterTest, NoKeysAndNoMarkWhenTheWindowHasNotTheKeyboard) {
    // 0x2a00008 differs from the focused window set in SetUp.
    EXPECT_FALSE(paster.pressCommandV(0x2a00008));
    EXPECT_TRUE(display.journal.empty());
}

} // namespace
} // namespace mulvo
