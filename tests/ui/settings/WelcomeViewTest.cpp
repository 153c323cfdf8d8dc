/*
 * Tests the four-step onboarding view that the WelcomeTest fixture builds over an app model, a
 * fake paste synthesis and a paster. settle() finishes tweens, runs events and deletes steps that
 * have gone. Tests walk the steps forward and back, skip, finish from either end, check the spring
 * tweens and preset steps, and press Return. PasteStepTest fires the permission watch by hand and
 * follows the automatic move on. The try step is checked for copying a fresh key as plain text,
 * with a label that follows the watcher's notice. Every step is also pictured in both palettes at
 * two pixel ratios.
 */
#include "ui/settings/WelcomeView.h"

#include <filesystem>

#include <QLabel>
#include <QTimer>

#include "WelcomeFixture.h"
#include "ui/kit/KitHost.h"
#include "store/Clip.h"
#include "ui/kit/Easing.h"
#include "ui/kit/KeyCap.h"
#include "ui/settings/WelcomeParts.h"
#include "ui/settings/WelcomeSteps.h"
#include "watch/Watcher.h"
#include "support/ReviewPictures.h"

namespace mulvo::test {
namespace {

using State = settings::StepRow::State;

// The state of each of the stepCount progress rows, in order.
std::vector<State> rowStates(const settings::WelcomeView& view) {
    std::vector<State> states;
    states.reserve(settings::WelcomeView::stepCount);
    for (int i = 0; i < settings::WelcomeView::stepCount; ++i) states.push_back(view.row(i)->state());
    return states;
}

// True when any label under root, visible relative to root, reads exactly text.
bool showsText(const QWidget& root, const QString& text) {
    for (const auto* label : root.findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(&root)) return true;
    return false;
}

// Each row of the table is checked and then its forward button is pressed, so the table walks the
// steps in order. The last step has no forward button. Going back to the start neither hides the
// onboarding nor marks it done.
TEST_F(WelcomeTest, EachStepShowsItsButtonsRowsAndLabel) {
    const struct {
        int step;
        QStringList pills;
        std::vector<State> rows;
        const char* forward; // the button that leads on
    } steps[] = {
        {0, {"Let's begin"}, {State::now, State::later, State::later, State::later}, "Let's begin"},
        {1, {"Back", "Continue", "Skip for now"}, {State::done, State::now, State::later, State::later}, "Continue"},
        {2,
         {"Back", "Later", "Show me my terminals", "Skip for now"},
         {State::done, State::done, State::now, State::later},
         "Later"},
        {3, {"Back", "Copy it", "Done"}, {State::done, State::done, State::done, State::now}, nullptr},
    };
    for (const auto& expected : steps) {
        SCOPED_TRACE(expected.step);
        EXPECT_EQ(view->step(), expected.step);
        EXPECT_EQ(pills(), expected.pills);
        EXPECT_EQ(rowStates(*view), expected.rows);
        // Steps are counted from 0, so step 2 reads STEP 3 OF 4.
        EXPECT_TRUE(showsText(*view, QString("STEP %1 OF 4").arg(expected.step + 1)));
        if (expected.forward) press(expected.forward);
    }
    for (const int step : {2, 1, 0}) {
        press("Back");
        EXPECT_EQ(view->step(), step);
    }
    EXPECT_TRUE(app->ui().showWelcome());
    EXPECT_FALSE(app->preferences().welcomed());
}

// Skip moves one step on, even from the last skippable step. Only Done on the last step and the
// terminals button on step 2 finish, marking the user welcomed, hiding the onboarding and choosing
// a page.
TEST_F(WelcomeTest, SkippingMovesOnAndOnlyTheTwoEndsFinish) {
    press("Let's begin");
    press("Skip for now");
    EXPECT_EQ(view->step(), 2);
    press("Skip for now");
    EXPECT_EQ(view->step(), 3) << "skipping the last skippable step leads on, not out";
    EXPECT_TRUE(app->ui().showWelcome());

    const struct {
        const char* end;
        int from;
        Page page;
    } ends[] = {{"Done", 3, Page::today}, {"Show me my terminals", 2, Page::shell}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.end);
        // The state is reset and the onboarding hidden, preset and shown again, so the view opens
        // at the chosen step for each end.
        app->preferences().setWelcomed(false);
        app->ui().setPage(Page::today);
        app->ui().setShowWelcome(false);
        app->ui().setWelcomeStep(end.from);
        app->ui().setShowWelcome(true);
        settle();
        ASSERT_EQ(view->step(), end.from);
        press(end.end);
        EXPECT_TRUE(app->preferences().welcomed());
        EXPECT_FALSE(app->ui().showWelcome());
        EXPECT_EQ(app->ui().page(), end.page);
    }
}

// Moving on, the step and the rows each swing on their own spring.
TEST_F(WelcomeTest, TheStepAndItsRowsMoveOnTheirSprings) {
    ASSERT_NE(pill("Let's begin"), nullptr);
    // Clicked directly, not through press(), which would settle and finish the tweens before they
    // are looked up.
    pill("Let's begin")->click();
    const struct {
        const char* tween;
        kit::Easing::Spring spring;
    } moves[] = {{"stepMove", {0.4, 0.86}}, {"stepRowChange", {0.35, 0.8}}};
    for (const auto& move : moves) {
        SCOPED_TRACE(move.tween);
        const auto* tween = view->findChild<kit::Tween*>(move.tween);
        ASSERT_NE(tween, nullptr);
        EXPECT_EQ(tween->duration(), move.spring.ms());
        for (const qreal progress : {0.1, 0.3, 0.6})
            EXPECT_DOUBLE_EQ(tween->easingCurve().valueForProgress(progress), move.spring.at(progress));
    }
    settle();
}

// Shown again, the view starts at step 0. A step preset while it is shown moves the view there at
// once, with the earlier rows done and the try step as its content.
TEST_F(WelcomeTest, ItOpensAtThePresetStepElseTheFirst) {
    press("Let's begin");
    app->ui().setShowWelcome(false);
    app->ui().setShowWelcome(true);
    EXPECT_EQ(view->step(), 0) << "shown again, it starts afresh";

    app->ui().setWelcomeStep(3);
    EXPECT_EQ(view->step(), 3) << "a preset while shown opens it";
    EXPECT_EQ(rowStates(*view), (std::vector<State>{State::done, State::done, State::done, State::now}));
    EXPECT_NE(dynamic_cast<settings::TryStep*>(view->content()), nullptr);
}

// Return with no button focused takes the step's own forward action, from 0 to 1. With Back
// focused it presses Back instead.
TEST_F(WelcomeTest, ReturnPressesTheFocusedButtonElseTheStepsOwn) {
    QTest::keyClick(view, Qt::Key_Return);
    settle();
    EXPECT_EQ(view->step(), 1);
    pill("Back")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(pill("Back"), Qt::Key_Return);
    settle();
    EXPECT_EQ(view->step(), 0);
}

// Opens the paste step with the fake's XTEST set as asked, and fires its timers by hand instead of
// waiting for them.
class PasteStepTest : public WelcomeTest {
protected:
    void openPasteStep(bool allowed) {
        synthesis.hasXTest = allowed;
        app->ui().setWelcomeStep(1);
        settle();
        ASSERT_EQ(view->step(), 1);
    }
    QTimer& timer(const char* name) {
        auto* found = view->findChild<QTimer*>(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Fires the permission watch's timeout once, after checking it runs at the step's interval,
    // then settles.
    void tick() {
        QTimer& watch = timer("permissionWatch");
        ASSERT_TRUE(watch.isActive());
        EXPECT_EQ(watch.interval(), settings::PasteStep::watchMs);
        QMetaObject::invokeMethod(&watch, "timeout");
        settle();
    }
    bool showsAllowed() { return pill("Continue") && showsTicked("Allowed"); }
    bool showsTicked(const QString& text) {
        for (const auto* ticked : all<settings::Ticked>(*view))
            if (ticked->text() == text && ticked->isVisibleTo(view)) return true;
        return false;
    }
    bool showsNoPasting() { return showsText(*view, settings::PasteStep::noPasting); }
};

// When pasting is already allowed the step shows it at once, and watch ticks start no automatic
// move on.
TEST_F(PasteStepTest, AlreadyAllowedItWaitsForTheUser) {
    openPasteStep(true);
    EXPECT_TRUE(showsAllowed());
    EXPECT_FALSE(showsNoPasting());
    tick();
    tick();
    EXPECT_FALSE(timer("autoNext").isActive());
    EXPECT_EQ(view->step(), 1);
}

// A change in the display shows only at the next tick. Once allowed, a single-shot timer moves on
// to step 2, and the watch is deleted with its step. Going back builds a new watch that shows the
// withdrawal again.
TEST_F(PasteStepTest, ItFollowsTheDisplayAtEachTickAndMovesOnOnceAllowed) {
    openPasteStep(false);
    EXPECT_FALSE(showsAllowed());
    EXPECT_TRUE(showsNoPasting());
    EXPECT_EQ(pills(), (QStringList{"Back", "Skip for now"}));

    synthesis.hasXTest = true;
    EXPECT_FALSE(showsAllowed()) << "only at the next tick";
    tick();
    EXPECT_TRUE(showsAllowed());
    EXPECT_FALSE(showsNoPasting());
    QTimer& later = timer("autoNext");
    ASSERT_TRUE(later.isActive());
    EXPECT_TRUE(later.isSingleShot());
    EXPECT_EQ(later.interval(), settings::WelcomeView::autoNextMs);
    EXPECT_EQ(view->step(), 1);
    QMetaObject::invokeMethod(&later, "timeout");
    settle();
    EXPECT_EQ(view->step(), 2);
    EXPECT_EQ(view->findChild<QTimer*>("permissionWatch"), nullptr) << "the watch goes with its step";

    press("Back");
    synthesis.hasXTest = false;
    tick();
    EXPECT_TRUE(showsNoPasting()) << "withdrawn, the sentence returns";
    EXPECT_FALSE(pill("Continue"));
}

// The title and key caps are rebuilt from the current shortcut when the preference changes.
TEST_F(PasteStepTest, TheTitleAndCapsFollowTheShortcut) {
    openPasteStep(true);
    const auto caps = [&] {
        QStringList texts;
        for (const auto* cap : all<kit::KeyCap>(*view->content())) texts << cap->text();
        return texts;
    };
    EXPECT_TRUE(showsText(*view, "Press Ctrl+Alt+V to find any copy."));
    EXPECT_EQ(caps(), (QStringList{"Ctrl", "Alt", "V"}));
    app->preferences().setShortcut(PickerShortcut::shiftCommandV);
    settle();
    EXPECT_TRUE(showsText(*view, "Press Shift+Super+V to find any copy."));
    EXPECT_EQ(caps(), (QStringList{"Shift", "Super", "V"}));
}

// Copy it puts one plain-text entry on the pasteboard: a 40-character key with the prefix. The
// label shows only while the watcher's notice for it is up. Once the notice is cleared, the button
// reads Copied and copies a different key.
TEST_F(WelcomeTest, TheKeyIsCopiedAsAnotherProgramsTextAndTheLabelFollowsTheNotice) {
    app->ui().setWelcomeStep(3);
    settle();
    const auto label = [&]() -> std::optional<QString> {
        for (const auto* ticked : all<settings::Ticked>(*view))
            if (ticked->isVisibleTo(view)) return ticked->text();
        return std::nullopt;
    };
    Clip hushed;
    hushed.kind = ClipKind::text;
    hushed.secretKind = "GitHub token";
    // A notice raised before anything is copied does not bring up the label.
    app->watcher().preview(hushed, 60);
    EXPECT_EQ(label(), std::nullopt) << "nothing before the key is copied";

    press("Copy it");
    ASSERT_EQ(board.contents.size(), 1U);
    const PasteboardItem& item = board.contents.front();
    ASSERT_EQ(item.entries.size(), 1U) << "plain text alone, no marker";
    EXPECT_EQ(item.entries.front().first, PasteboardType::plainText);
    const std::string first = item.entries.front().second;
    EXPECT_EQ(first.size(), 40U);
    EXPECT_TRUE(first.starts_with("ghp_"));
    EXPECT_EQ(label(), "GitHub token hushed. That's all there is to it.");

    app->watcher().clearNow();
    settle();
    EXPECT_EQ(label(), std::nullopt) << "the notice gone, the label goes";
    press("Copied");
    EXPECT_NE(board.contents.front().entries.front().second, first);
    EXPECT_NE(pill("Copied"), nullptr);
}

// Every step is painted at pixel ratios 1 and 2 in both palettes, then the try step again after a
// copy with its notice up. The notice and the preset step are cleared at the end.
TEST_F(WelcomeTest, PicturesOfEveryStepInBothPalettes) {
    const auto pictured = [&](const std::string& name) {
        for (const int ratio : {1, 2})
            picturedInBothPalettes(name + (ratio == 2 ? "@2x" : ""), [&](bool night) {
                kit::KitRoot::set(host, night ? Theme::night : Theme::day);
                settle();
                return painted(*view, ratio);
            });
    };
    for (int step = 0; step < settings::WelcomeView::stepCount; ++step) {
        app->ui().setWelcomeStep(step);
        pictured("welcome-step" + std::to_string(step));
    }
    press("Copy it");
    Clip hushed;
    hushed.secretKind = "GitHub token";
    app->watcher().preview(hushed, 60);
    pictured("welcome-step3-copied");
    app->watcher().clearNow();
    app->ui().setWelcomeStep(std::nullopt);
}

} // namespace
} // namespace mulvo::test
