/*
 * Tests the paste guard, which holds Ctrl+V and Ctrl+Shift+V while a hushed copy is on the
 * clipboard and then lets the paste through, reports it, or asks about it. The pure parts are
 * called directly: the decision rules, the X11 grab masks, the prompt's text model, prompt
 * placement and trust removal. `PasteGuardTest` builds a guard over the watcher fixture with fake
 * key tap, paste synthesis, pointer and colour scheme, and advances time with the fixture's
 * `tick()`. Its `press()` makes up a caught paste and flushes posted events, so the guard's
 * main-thread follow-ups are checked right after it. `GuardPromptTest` opens the prompt in `SetUp`
 * and answers it by button label.
 */
#include "ui/menubar/PasteGuard.h"

#include <algorithm>
#include <cstdlib>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <gtest/gtest.h>

#include "app/Paster.h"
#include "app/UIState.h"
#include "platform/linux/x11/X11KeyTap.h"
#include "support/FakeColorScheme.h"
#include "support/FakeKeyTap.h"
#include "support/FakePasteSynthesis.h"
#include "support/FakePointerWatch.h"
#include "support/LogCapture.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitResources.h"
#include "ui/kit/Tween.h"
#include "ui/menubar/GuardView.h"
#include "ui/menubar/KeyPanel.h"
#include "watch/CarefulApps.h"
#include "watch/WatcherFixture.h"

namespace mulvo {
namespace {

using Answer = PasteGuard::Answer;

// `name` copies the id, so an app built with no id has no name either and later falls back to its
// process name or to "this app".
AppIdentity identity(std::optional<std::string> bundleID, std::vector<std::string> aliases = {}) {
    AppIdentity app;
    app.name = bundleID;
    app.bundleID = std::move(bundleID);
    app.aliases = std::move(aliases);
    return app;
}

// From the cases, these rules apply in order. An own paste or nothing hushed passes unreported. A
// careful frontmost app is asked about while asking is on. Everything else, including a missing
// app or one with no id, is passed and reported.
TEST(PasteGuardDecision, FollowsTheRulesInOrder) {
    PasteGuard::Snapshot hushed;
    hushed.hushed = true;
    hushed.kind = "GitHub token";
    hushed.carefulApps = CarefulApps::defaultOn();
    // Each variant is a copy of `hushed` with one field changed, so a case's answer depends on
    // that field alone.
    PasteGuard::Snapshot nothing = hushed;
    nothing.hushed = false;
    PasteGuard::Snapshot notAsking = hushed;
    notAsking.askBeforePasting = false;
    PasteGuard::Snapshot ownRow = hushed;
    ownRow.carefulApps = {"mulvo-paste-target"};

    const AppIdentity slack = identity("slack", {"Slack"});
    const AppIdentity editor = identity("org.gnome.TextEditor", {"gnome-text-editor"});
    // `snapshot` is a reference into the locals above, which outlive the loop.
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
    // The same `decide` call is made for every row, so the first failing row is named by its
    // trace.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteGuard::decide(c.snapshot, c.frontmost, c.ownPaste), c.answer);
    }
}

// An X passive grab matches the modifier state exactly, so each chord is grabbed once per
// Caps/NumLock combination. Two chords times four lock states gives eight masks.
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

// `:9999` is a display nothing serves, so the connection fails. A second `start` fails quietly,
// and `setGuarding` cannot make a dead tap hold keys. The log line is counted to prove it is
// written once.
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
    // The token text is what makes the watcher hush the copy. The assert ends the test early if
    // detection did not happen, because every later step depends on it.
    void copySecret() {
        workspace.bringForward("Editor", "org.example.Editor");
        copyText("token " + test::fakeToken());
        ASSERT_TRUE(watcher.hushedOnClipboard());
    }
    // A Ctrl+V caught on its way to `app`; true when held. The guard's
    // follow-ups on the main thread have run when it returns.
    bool press(const AppIdentity& app, bool ownsClipboard = true) {
        // This window id matches `workspace.active` as the fixture sets it. A replay therefore
        // finds the same window in front unless a test moves `active`.
        TappedPaste paste;
        paste.window = 0x2a00007;
        // `shift` set means a replay is expected as Ctrl+Shift, which is what the journal checks
        // below record.
        paste.shift = true;
        paste.app = RunningApp{4242, "/usr/bin/slack", "slack", app};
        paste.ownsClipboard = ownsClipboard;
        const bool held = tap.press(paste);
        // The guard's follow-ups, such as showing the prompt or emitting `reported`, are queued.
        // Without this flush the checks after `press` would see stale state.
        QCoreApplication::sendPostedEvents();
        return held;
    }

    test::FakePasteSynthesis synthesis;
    Paster paster{synthesis};
    test::FakeKeyTap tap;
    UIState ui{defaults, clock};
    test::FakeColorScheme scheme;
    test::FakePointerWatch pointer;
    // This binds a reference to the fixture workspace's active window and seeds it with the id
    // `press()` uses. Tests assign to `active` to put another window in front.
    std::optional<std::uint32_t>& active = workspace.active = 0x2a00007;
    PasteGuard guard{{watcher, preferences, tap, paster, clock, clock, ui, scheme, pointer, workspace}};
    int reports = 0;
    // Counts `reported` emissions. Tests use the count to tell passAndReport apart from a silent
    // pass.
    QMetaObject::Connection counting = QObject::connect(&guard, &PasteGuard::reported, [this] { ++reports; });
    const AppIdentity slack = identity("slack", {"Slack"});
    const AppIdentity editor = identity("org.gnome.TextEditor");
};

// Before the first retry, no XTest means no tap. The retry runs every 4 s from `start`, so after
// XTest appears at t=4 the next try is at t=8. It does not come at 7.9. A second `start` adds no
// further tries.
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

// Guarding follows the watcher. It turns on when the hushed copy lands, and it turns off once
// another copy replaces it. The snapshot mirrors both the watcher's kind and the preference.
TEST_F(PasteGuardTest, TheKeysAreCaughtOnlyWhileTheHushedCopyIsOnTheClipboard) {
    guard.start();
    EXPECT_FALSE(tap.guarding);
    copySecret();
    EXPECT_TRUE(tap.guarding);
    EXPECT_EQ(guard.snapshot().kind, watcher.hidden()->kind);
    preferences.setAskBeforePasting(false);
    EXPECT_FALSE(guard.snapshot().askBeforePasting);
    copyText("something else");
    EXPECT_FALSE(watcher.hidden());
    EXPECT_FALSE(tap.guarding);
    EXPECT_FALSE(guard.snapshot().hushed);
}

// A careful app is held and one question is recorded with the press's window, shift and app. A
// plain app is passed with one report. A paste whose process does not own the clipboard is neither
// held, reported nor asked about.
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

    // `false` means the keys went through to the editor; the report is the only trace.
    EXPECT_FALSE(press(editor));
    EXPECT_EQ(reports, 1);
    // Another program took the clipboard just before the keys.
    EXPECT_FALSE(press(slack, false));
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(guard.questions(), 1);
}

// `pressCommandV` synthesises one paste and grants a single pass. The first caught press uses the
// pass and goes through unheld. The next one is held. An unused pass is gone after 0.3 s, which
// makes two questions and no reports.
TEST_F(PasteGuardTest, TheOwnPastePassesOnceAndOnlyRightAfterIt) {
    guard.start();
    copySecret();
    paster.pressCommandV(*workspace.active);
    ASSERT_EQ(synthesis.journal.size(), 1U);
    EXPECT_FALSE(press(slack));
    EXPECT_TRUE(press(slack)) << "the pass is used up";
    paster.pressCommandV(*workspace.active);
    tick(0.3);
    EXPECT_TRUE(press(slack)) << "an unused pass expires";
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(guard.questions(), 2);
}

// A failed tap start still counts as started. A second `start` therefore does not retry, and
// `starts` stays at 1.
TEST_F(PasteGuardTest, ATapThatCannotStartLeavesTheGuardOff) {
    tap.startable = false;
    guard.start();
    guard.start();
    EXPECT_EQ(tap.starts, 1);
    EXPECT_TRUE(guard.started());
}

} // namespace
} // namespace mulvo

namespace mulvo {
namespace {

// Overrides the display name that `identity()` copies from the id.
AppIdentity named(AppIdentity app, std::string name) {
    app.name = std::move(name);
    return app;
}

// The process name doubles as the executable's file name; the title falls back to it when the
// identity has no name.
RunningApp running(AppIdentity identity, std::string process = "proc") {
    return RunningApp{4242, "/usr/bin/" + process, std::move(process), std::move(identity)};
}

// Group names match case-sensitively: "chat" and no group both fall back to the sentence naming
// the app.
TEST(GuardModelTest, EachGroupSaysWhatWouldBecomeOfTheSecret) {
    const struct {
        std::optional<std::string> group;
        const char* consequence;
    } cases[] = {
        {"Chat", "Everyone in that conversation would see it, and it stays in the chat's history."},
        {"Mail", "It would go out with the email and sit in every inbox it reaches."},
        {"AI", "It would be sent to the AI service and kept with the conversation."},
        {"Notes", "Anyone who can open that page would see it."},
        {"Browsers", "The web page in front would receive it."},
        {"chat", "You marked Pad as an app to be careful with."},
        {std::nullopt, "You marked Pad as an app to be careful with."},
    };
    // One model is reused, so each `setGroup` must replace the previous sentence rather than add
    // to it.
    GuardModel model;
    model.setAppName("Pad");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group.value_or("none"));
        model.setGroup(c.group);
        EXPECT_EQ(model.consequence(), c.consequence);
    }
}

// `fill` finds the app's row in the known table to get the other platform's bundle id and the
// group, and "" when there is no row. The title uses the identity's name, then the process name,
// then "this app".
TEST(GuardModelTest, FillsFromTheAppAndTellsOnlyOfChanges) {
    const struct {
        const char* name;
        std::optional<RunningApp> app;
        const char* title;
        const char* bundleID;
        std::optional<std::string> group;
    } cases[] = {
        {"a known chat app", running(named(identity("slack", {"Slack"}), "Slack")),
         "Paste your GitHub token into Slack?", "com.tinyspeck.slackmacgap", "Chat"},
        {"a known browser", running(identity("firefox-esr")), "Paste your GitHub token into firefox-esr?",
         "org.mozilla.firefox", "Browsers"},
        {"an app outside the table", running(identity("org.example.Pad")),
         "Paste your GitHub token into org.example.Pad?", "org.example.Pad", std::nullopt},
        {"a bare process goes by its process name", running(identity(std::nullopt, {"pad"}), "pad"),
         "Paste your GitHub token into pad?", "", std::nullopt},
        {"no name at all", running(identity(std::nullopt), ""), "Paste your GitHub token into this app?", "",
         std::nullopt},
        {"no app", std::nullopt, "Paste your GitHub token into this app?", "", std::nullopt},
    };
    GuardModel model;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.fill("GitHub token", c.app);
        EXPECT_EQ(model.title(), c.title);
        EXPECT_EQ(model.bundleID(), c.bundleID);
        EXPECT_EQ(model.group(), c.group);
    }
    // The last fill had no app, so the fallback consequence says "this app".
    EXPECT_EQ(model.consequence(), "You marked this app as an app to be careful with.");

    int changes = 0;
    QObject::connect(&model, &GuardModel::changed, [&] { ++changes; });
    // Filling with the same values as before emits nothing, and only the `setKind` change is
    // counted.
    model.fill("GitHub token", std::nullopt);
    EXPECT_EQ(changes, 0);
    model.setKind("AWS key");
    EXPECT_EQ(changes, 1);
}

// The expected x is the screen's horizontal centre less 210. The expected y is the line at 36 %
// down the available area, rounded, less 196. A pointer outside every screen uses the `primary`
// index.
TEST(PasteGuardPlacement, CentredOnThePointersScreenElseThePrimary) {
    const std::vector<PasteGuard::ScreenArea> screens = {
        {{0, 0, 1920, 1080}, {0, 32, 1920, 1048}},
        {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}},
        // 1600 x 1000 at scale 2, less a tray: 36 % of it is less than the prompt.
        {{0, 1200, 800, 500}, {0, 1200, 800, 484}},
    };
    const struct {
        const char* name;
        QPoint pointer;
        std::size_t primary;
        QPoint origin;
    } cases[] = {
        // 32 + 0.36 x 1048 = 409 (rounded), less the height.
        {"on the left", {100, 500}, 1, {960 - 210, 409 - 196}},
        {"on the right", {3000, 10}, 0, {1920 + 640 - 210, 369 - 196}},
        {"on neither: the primary", {-50, -50}, 1, {1920 + 640 - 210, 369 - 196}},
        {"a short screen: a margin below its top", {300, 1300}, 0, {400 - 210, 1200 + 8}},
    };
    // Case 1: 32 + 0.36 × 1048 = 409.28 rounds to 409, and 409 − 196 = 213. Case 2: 0.36 × 1024 =
    // 368.64 rounds to 369.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PasteGuard::promptOrigin(screens, c.primary, c.pointer), c.origin);
    }
    // With no screens there is nowhere to place the prompt, so no origin is returned.
    EXPECT_EQ(PasteGuard::promptOrigin({}, 0, {}), std::nullopt);
}

// `removeApp` drops every entry that names the app, whether by its Linux id, an alias, or the
// other platform's id from the known table. It keeps unrelated entries. Afterwards `decide` only
// reports the app.
TEST(PasteGuardTrust, TakesEveryEntryThatNamesTheAppOffTheList) {
    const AppIdentity slack = identity("slack", {"com.slack.Slack", "Slack"});
    const AppIdentity target = identity(std::nullopt, {"mulvo-paste-target"});
    const struct {
        const char* name;
        AppIdentity app;
        std::vector<std::string> careful;
        std::vector<std::string> left;
    } cases[] = {
        {"by the other platform's id", slack, {"com.tinyspeck.slackmacgap", "notion.id"}, {"notion.id"}},
        {"by its Linux id", slack, {"slack", "notion.id"}, {"notion.id"}},
        {"twice, both ways", slack, {"com.slack.Slack", "notion.id", "com.tinyspeck.slackmacgap"}, {"notion.id"}},
        {"a window class added by hand", target, {"signal-desktop", "mulvo-paste-target"}, {"signal-desktop"}},
        {"another app's entries stay", slack, {"signal-desktop"}, {"signal-desktop"}},
    };
    // Only `hushed` is set, so asking keeps its default of on. A passAndReport answer then shows
    // that the app is no longer careful.
    PasteGuard::Snapshot snapshot;
    snapshot.hushed = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> careful = c.careful;
        PasteGuard::removeApp(careful, c.app);
        EXPECT_EQ(careful, c.left);
        snapshot.carefulApps = careful;
        EXPECT_EQ(PasteGuard::decide(snapshot, c.app, false), PasteGuard::Answer::passAndReport);
    }
}

// A prompt is already showing when each test body starts.
class GuardPromptTest : public PasteGuardTest {
protected:
    // The faces are settled at the first font asked for, so before any prompt.
    static void SetUpTestSuite() { test::useStagedKitResources(); }
    // Slack is careful here only through its macOS id. Opening the prompt therefore also shows
    // that the table links the Linux identity to that entry.
    void SetUp() override {
        preferences.setCarefulApps({"com.tinyspeck.slackmacgap", "notion.id"});
        guard.start();
        copySecret();
        ASSERT_TRUE(press(slackApp));
        ASSERT_TRUE(shown());
    }
    bool shown() const { return guard.prompt() && guard.prompt()->isVisible(); }
    // Labels are found by object name, so the prompt's labels must keep the names "title" and
    // "consequence".
    QString text(const char* name) const { return guard.prompt()->findChild<QLabel*>(name)->text(); }
    // Clicks the first button whose text matches exactly, and fails the test if no button has that
    // label.
    void answer(const char* label) {
        for (auto* button : guard.prompt()->findChildren<QAbstractButton*>())
            if (button->text() == label) return button->click();
        FAIL() << "no button " << label;
    }
    std::optional<std::string> toast() const { return ui.toast(); }

    const AppIdentity slackApp = named(identity("slack", {"Slack"}), "Slack");
};

// The second press comes while the prompt is up. It must reuse the same prompt with the new app's
// text, not open a second one.
TEST_F(GuardPromptTest, AsksAboutTheKindAndTheApp) {
    EXPECT_EQ(text("title").toStdString(), "Paste your " + watcher.hidden()->kind + " into Slack?");
    EXPECT_EQ(text("consequence"), "Everyone in that conversation would see it, and it stays in the chat's history.");
    EXPECT_EQ(guard.prompt()->size(), GuardView::size);
    // Held again while up: refilled in place.
    AppIdentity pad = identity("org.example.Pad");
    preferences.setCarefulApps({"org.example.Pad"});
    EXPECT_TRUE(press(pad));
    EXPECT_TRUE(shown());
    EXPECT_EQ(text("consequence"), "You marked org.example.Pad as an app to be careful with.");
}

// Each pass closes the prompt, checks after a second that nothing was pasted and the list is
// unchanged, and then presses again. That gives the next pass, and the final Return check, an open
// prompt.
TEST_F(GuardPromptTest, DontPasteAndEscapeSendNothing) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "button");
        if (escape) {
            QKeyEvent escapeKey(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(guard.prompt()->findChild<GuardView*>(), &escapeKey);
        } else {
            answer("Don't paste");
        }
        EXPECT_FALSE(shown());
        tick(1);
        EXPECT_TRUE(synthesis.journal.empty());
        EXPECT_EQ(preferences.carefulApps(), (std::vector<std::string>{"com.tinyspeck.slackmacgap", "notion.id"}));
        ASSERT_TRUE(press(slackApp));
    }
    // Return is no answer.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(guard.prompt()->findChild<GuardView*>(), &enter);
    EXPECT_TRUE(shown());
}

// The replay is delayed: nothing is sent by 0.07 s, and it is sent by 0.08 s. With paste-once on,
// the watcher drops the hushed copy after that paste.
TEST_F(GuardPromptTest, PasteAnywayReplaysTheHeldKeysIntoTheSameWindowOnly) {
    preferences.setPasteOnce(true);
    answer("Paste anyway");
    EXPECT_FALSE(shown());
    tick(0.07);
    EXPECT_TRUE(synthesis.journal.empty());
    tick(0.01);
    EXPECT_EQ(synthesis.journal, std::vector<std::string>{"Ctrl+Shift+55"});
    // The watcher was told: the copy goes after its first paste.
    tick(0.6);
    EXPECT_FALSE(watcher.hushedOnClipboard());

    // Moving `active` to another window before answering refuses the replay with a toast. The copy
    // stays hushed because nothing was pasted.
    copySecret();
    ASSERT_TRUE(press(slackApp));
    active = 0x3c00001;
    answer("Paste anyway");
    tick(0.1);
    EXPECT_EQ(synthesis.journal.size(), 1U);
    EXPECT_EQ(toast(), "Not pasted: Slack isn't in front any more.");
    tick(1);
    EXPECT_TRUE(watcher.hushedOnClipboard());

    // In front by the window manager's word, while another window has the keyboard.
    active = 0x2a00007;
    ASSERT_TRUE(press(slackApp));
    synthesis.focus = 0x3c00002;
    answer("Paste anyway");
    tick(0.1);
    EXPECT_EQ(synthesis.journal.size(), 1U);
    EXPECT_EQ(toast(), "Not pasted: Slack isn't in front any more.");
}

// Trusting removes Slack's entry, leaving `notion.id`, and then replays the held keys. Slack is no
// longer careful, so the next press goes through unheld.
TEST_F(GuardPromptTest, AlwaysPasteHereTrustsTheAppSaysSoAndPastes) {
    answer("Always paste here");
    EXPECT_FALSE(shown());
    EXPECT_EQ(preferences.carefulApps(), std::vector<std::string>{"notion.id"});
    EXPECT_EQ(toast(), "Slack won't ask again. Change that in Settings.");
    tick(0.1);
    EXPECT_EQ(synthesis.journal, std::vector<std::string>{"Ctrl+Shift+55"});
    EXPECT_FALSE(press(slackApp));
}

// The image is rendered at device pixel ratio 2, so the points are doubled. The centre must be the
// background colour, the top edge the border colour, and the corner transparent because the card
// is rounded.
TEST_F(GuardPromptTest, DrawsTheRoundedCardInEitherPalette) {
    GuardView& view = *guard.prompt()->findChild<GuardView*>();
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        scheme.set(brightness);
        const Theme t = ui.theme(brightness);
        // Finishes palette transitions started by the scheme change, so the colours read are the
        // settled ones.
        kit::finishTweens(*guard.prompt());
        QImage picture(GuardView::size * 2, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(2);
        picture.fill(Qt::transparent);
        view.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        // Setting this variable only saves the rendered images for viewing by eye; the checks run
        // either way.
        if (const char* pictures = std::getenv("MULVO_GUARD_PICTURES"))
            picture.save(QString(pictures) + (brightness == Brightness::dark ? "/guard-night.png" : "/guard-day.png"));
        EXPECT_EQ(picture.pixelColor(2 * 210, 2 * 150).rgb(), t.bg().rgb());
        EXPECT_EQ(picture.pixelColor(2 * 210, 0).rgb(), t.line2().rgb());
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
        // The texts stay inside the card's padding, above the buttons.
        const QWidget& consequence = *view.findChild<QWidget*>("consequence");
        const QRect texts = consequence.geometry();
        EXPECT_LE(texts.right(), GuardView::size.width() - GuardView::padding);
        for (const auto* button : view.findChildren<QAbstractButton*>())
            EXPECT_GT(button->geometry().top(), texts.bottom());
    }
}

} // namespace
} // namespace mulvo
