#include "ui/menubar/PasteGuard.h"

#include <algorithm>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include "app/Paster.h"
#include "platform/linux/x11/X11KeyTap.h"
#include "support/FakeKeyTap.h"
#include "support/FakePasteSynthesis.h"
#include "support/LogCapture.h"
#include "watch/CarefulApps.h"
#include "watch/WatcherFixture.h"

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

TEST(X11KeyTapStart, WithoutAnXServerItSaysSoOnceAndStaysOff) {
    const test::ScopedEnv display("DISPLAY", ":9999");
    const test::LogCapture log;
    X11KeyTap tap;
    EXPECT_FALSE(tap.start([](const TappedPaste&) { return true; }));
    EXPECT_FALSE(tap.start([](const TappedPaste&) { return true; }));
    tap.setGuarding(true);
    EXPECT_FALSE(tap.holding());
    int said = 0;
    for (const auto& line : log.lines())
        said += line.message == "The paste guard's key tap couldn't start" && line.level == LogLevel::error;
    EXPECT_EQ(said, 1);
}

// The guard over a started watcher on fakes, with a tap whose pastes the test makes up.
class PasteGuardTest : public test::WatcherTest {
protected:
    void copySecret() {
        workspace.bringForward("Editor", "org.example.Editor");
        copyText("token " + test::fakeToken());
        ASSERT_TRUE(watcher.hushedOnClipboard());
    }
    // A Ctrl+V caught on its way to `app`; true when held. The guard's
    // follow-ups on the main thread have run when it returns.
    bool press(const AppIdentity& app, bool ownsClipboard = true) {
        TappedPaste paste;
        paste.window = 0x2a00007;
        paste.shift = true;
        paste.app = RunningApp{4242, "/usr/bin/slack", "slack", app};
        paste.ownsClipboard = ownsClipboard;
        const bool held = tap.press(paste);
        QCoreApplication::sendPostedEvents();
        return held;
    }

    test::FakePasteSynthesis synthesis;
    Paster paster{synthesis};
    test::FakeKeyTap tap;
    PasteGuard guard{{watcher, preferences, tap, paster, clock, clock}};
    int reports = 0;
    QMetaObject::Connection counting = QObject::connect(&guard, &PasteGuard::reported, [this] { ++reports; });
    const AppIdentity slack = identity("slack", {"Slack"});
    const AppIdentity editor = identity("org.gnome.TextEditor");
};

TEST_F(PasteGuardTest, StartWaitsForTheDisplayAndTriesAgainEveryFourSeconds) {
    synthesis.hasXTest = false;
    guard.start();
    tick(4);
    EXPECT_EQ(tap.starts, 0);
    synthesis.hasXTest = true;
    tick(3.9);
    EXPECT_EQ(tap.starts, 0);
    tick(0.1);
    EXPECT_EQ(tap.starts, 1);
    guard.start();
    tick(8);
    EXPECT_EQ(tap.starts, 1);
}

TEST_F(PasteGuardTest, TheKeysAreCaughtOnlyWhileTheHushedCopyIsOnTheClipboard) {
    guard.start();
    EXPECT_FALSE(tap.guarding);
    copySecret();
    EXPECT_TRUE(tap.guarding);
    EXPECT_EQ(guard.snapshot().kind, watcher.hidden()->kind);
    preferences.setAskBeforePasting(false);
    EXPECT_FALSE(guard.snapshot().askBeforePasting);
    copyText("something else");
    ASSERT_TRUE(watcher.hidden());
    EXPECT_FALSE(tap.guarding);
    EXPECT_FALSE(guard.snapshot().hushed);
}

TEST_F(PasteGuardTest, CaughtPastesAreHeldAskedReportedOrLetThrough) {
    guard.start();
    copySecret();
    EXPECT_TRUE(press(slack));
    ASSERT_EQ(guard.questions(), 1);
    EXPECT_EQ(guard.lastQuestion()->kind, watcher.hidden()->kind);
    EXPECT_EQ(guard.lastQuestion()->window, 0x2a00007U);
    EXPECT_TRUE(guard.lastQuestion()->shift);
    ASSERT_TRUE(guard.lastQuestion()->app);
    EXPECT_EQ(guard.lastQuestion()->app->identity, slack);
    EXPECT_EQ(reports, 0);

    EXPECT_FALSE(press(editor));
    EXPECT_EQ(reports, 1);
    // Another program took the clipboard just before the keys.
    EXPECT_FALSE(press(slack, false));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(guard.questions(), 1);
}

TEST_F(PasteGuardTest, TheOwnPastePassesOnceAndOnlyRightAfterIt) {
    guard.start();
    copySecret();
    paster.pressCommandV();
    ASSERT_EQ(synthesis.journal.size(), 1U);
    EXPECT_FALSE(press(slack));
    EXPECT_TRUE(press(slack)) << "the pass is used up";
    paster.pressCommandV();
    tick(0.3);
    EXPECT_TRUE(press(slack)) << "an unused pass expires";
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(guard.questions(), 2);
}

TEST_F(PasteGuardTest, ATapThatCannotStartLeavesTheGuardOff) {
    tap.startable = false;
    guard.start();
    guard.start();
    EXPECT_EQ(tap.starts, 1);
    EXPECT_TRUE(guard.started());
}

} // namespace
} // namespace mulvo
