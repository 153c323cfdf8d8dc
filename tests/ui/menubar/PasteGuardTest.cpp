#include "ui/menubar/PasteGuard.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/linux/x11/X11KeyTap.h"
#include "watch/CarefulApps.h"

namespace mulvo {
namespace {

using Answer = PasteGuard::Answer;

AppIdentity identity(std::optional<std::string> bundleID, std::vector<std::string> aliases = {}) {
    AppIdentity app;
    app.name = bundleID;
    app.bundleID = std::move(bundleID);
    app.aliases = std::move(aliases);
    return app;
}

TEST(PasteGuardDecision, FollowsTheRulesInOrder) {
    PasteGuard::Snapshot hushed;
    hushed.hushed = true;
    hushed.kind = "GitHub token";
    hushed.carefulApps = CarefulApps::defaultOn();
    PasteGuard::Snapshot nothing = hushed;
    nothing.hushed = false;
    PasteGuard::Snapshot notAsking = hushed;
    notAsking.askBeforePasting = false;
    PasteGuard::Snapshot ownRow = hushed;
    ownRow.carefulApps = {"mulvo-paste-target"};

    const AppIdentity slack = identity("slack", {"Slack"});
    const AppIdentity editor = identity("org.gnome.TextEditor", {"gnome-text-editor"});
    const struct {
        const char* name;
        const PasteGuard::Snapshot& snapshot;
        std::optional<AppIdentity> frontmost;
        bool ownPaste;
        Answer answer;
    } cases[] = {
        {"nothing hushed passes unreported", nothing, slack, false, Answer::pass},
        {"a plain app is reported", hushed, editor, false, Answer::passAndReport},
        {"a careful app is asked", hushed, slack, false, Answer::ask},
        {"asking off reports", notAsking, slack, false, Answer::passAndReport},
        {"no frontmost app reports", hushed, std::nullopt, false, Answer::passAndReport},
        {"an app with no id reports", hushed, identity(std::nullopt), false, Answer::passAndReport},
        {"the own paste passes unreported", hushed, slack, true, Answer::pass},
        {"careful by flatpak id", hushed, identity("com.slack.Slack"), false, Answer::ask},
        {"careful by window class alone", hushed, identity(std::nullopt, {"Slack"}), false, Answer::ask},
        {"careful by the known row's id", hushed, identity("signal-desktop"), false, Answer::ask},
        {"careful by a Linux id stored", ownRow, identity(std::nullopt, {"mulvo-paste-target"}), false, Answer::ask},
        {"a browser is not careful by default", hushed, identity("firefox-esr"), false, Answer::passAndReport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteGuard::decide(c.snapshot, c.frontmost, c.ownPaste), c.answer);
    }
}

TEST(PasteGuardDecision, TheTapHoldsCtrlVAndCtrlShiftVInEveryLockStateAndNothingElse) {
    constexpr std::uint16_t numLock = XCB_MOD_MASK_2;
    const std::vector<std::uint16_t> masks = X11KeyTap::grabMasks(numLock);
    EXPECT_EQ(masks.size(), 8U);
    const std::uint16_t pastes[] = {XCB_MOD_MASK_CONTROL, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT};
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, numLock, numLock | XCB_MOD_MASK_LOCK};
    for (const std::uint16_t keys : pastes)
        for (const std::uint16_t lock : locks)
            EXPECT_NE(std::find(masks.begin(), masks.end(), keys | lock), masks.end()) << keys << " " << lock;
    for (const std::uint16_t mask : masks) {
        EXPECT_TRUE(mask & XCB_MOD_MASK_CONTROL);
        // Alt and Super (Mod1, Mod4) mean another command: never caught.
        EXPECT_FALSE(mask & (XCB_MOD_MASK_1 | XCB_MOD_MASK_4));
    }
    // Without a NumLock key the variants fold together.
    EXPECT_EQ(X11KeyTap::grabMasks(0).size(), 4U);
}

} // namespace
} // namespace mulvo
