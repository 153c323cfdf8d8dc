#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>

#include "app/AppModelFixture.h"
#include "program/ScreenshotHooks.h"
#include "watch/Watcher.h"

namespace mulvo::test {
namespace {

namespace fs = std::filesystem;

// The four sizes differ, so the size of the written PNG shows which window was shot.
constexpr QSize mainSize{1100, 760};
constexpr QSize pickerSize{640, 420};
constexpr QSize cardSize{360, 120};
constexpr QSize menuSize{320, 380};

// What the hooks did, by the time on the manual clock (seconds from the hooks).
struct Outcome {
    // Each field stays empty unless its event is seen; otherwise it holds the clock time of the
    // first 0.25 s step that saw it, e.g. 0.5 for an event due at 0.5 s.
    std::optional<double> pickerOpened = {};
    std::optional<double> menuOpened = {};
    std::optional<double> cardShown = {};
    std::optional<double> pictureWritten = {};
    std::optional<double> quit = {};
};

// The windows are members so that the ShotSurfaces lambdas, which capture this, can hand them out
// and the test can inspect them after apply.
class ScreenshotHooksTest : public AppModelTest {
protected:
    // Stand-ins for the surfaces: the picker's window is made when it opens and
    // the card's when the watcher publishes a notice, as the real ones are.
    ShotSurfaces surfaces(AppModel& app) {
        // Every call makes a new main window and drops the other surfaces, so nothing opened in
        // one case counts in the next.
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(mainSize);
        picker.reset();
        card.reset();
        menu.reset();
        // The connection's context is the main window, so it ends when the next call replaces that
        // window; the card is made only when the watcher publishes a notice.
        QObject::connect(&app.watcher(), &Watcher::noticePublished, mainWindow.get(), [this] {
            card = std::make_unique<QWidget>();
            card->resize(cardSize);
        });
        ShotSurfaces shots;
        shots.main = [this] { return mainWindow.get(); };
        shots.picker = [this] { return picker.get(); };
        shots.card = [this] { return card.get(); };
        shots.menu = [this] { return menu.get(); };
        // The picker stays null until the hooks call openPicker, which is how the loop times its
        // opening.
        shots.openPicker = [this] {
            picker = std::make_unique<QWidget>();
            picker->resize(pickerSize);
        };
        shots.openMenu = [this] {
            menu = std::make_unique<QWidget>();
            menu->resize(menuSize);
        };
        return shots;
    }

    // The clock is reset for each case, so this gives seconds since that case began.
    double now() const { return Seconds(clock.monotonic().time_since_epoch()).count(); }

    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<QWidget> picker;
    std::unique_ptr<QWidget> card;
    std::unique_ptr<QWidget> menu;
};

TEST_F(ScreenshotHooksTest, SetTheStateOpenTheSurfaceAndShootItsWindow) {
    using Environment = AppModel::Environment;
    const fs::path shot = folder.path() / "shot.png";
    const std::string file = shot.string();
    const std::string missing = (folder.path() / "missing" / "shot.png").string();
    // The defaults are what a case asking nothing expects: the main window unchanged, no
    // appearance override, Today, onboarding still shown, and nothing opened, written or quit.
    struct Case {
        const char* name;
        Environment environment;
        bool secretInHistory = false;
        QSize size = mainSize; // the main window's afterwards
        std::optional<Appearance> appearance = {};
        Page page = Page::today;
        bool welcome = true; // onboarding was due at launch
        std::optional<std::int64_t> step = {};
        bool credits = false;
        Outcome outcome = {};
        std::optional<QSize> picture = {};
    };
    // For example, "x1280xx800x" splits on x into 1280 and 800 once the empty pieces are dropped,
    // while three numbers, one number or a word leave the size alone. A delay of "soon" falls back
    // to 2 s, and "yes" does not quit.
    const Case cases[] = {
        {.name = "nothing asked", .environment = {}},
        {.name = "a size of two numbers", .environment = {{"MULVO_SIZE", "1280x800"}}, .size = {1280, 800}},
        {.name = "empty pieces dropped", .environment = {{"MULVO_SIZE", "x1280xx800x"}}, .size = {1280, 800}},
        {.name = "three numbers", .environment = {{"MULVO_SIZE", "1280x800x2"}}},
        {.name = "one number", .environment = {{"MULVO_SIZE", "1280"}}},
        {.name = "a piece that is no number", .environment = {{"MULVO_SIZE", "1280xtall"}}},
        {.name = "night", .environment = {{"MULVO_THEME", "night"}}, .appearance = Appearance::night},
        {.name = "Night is day", .environment = {{"MULVO_THEME", "Night"}}, .appearance = Appearance::day},
        {.name = "a page without the onboarding",
         .environment = {{"MULVO_SHOW", "history"}},
         .page = Page::history,
         .welcome = false},
        {.name = "the first onboarding step", .environment = {{"MULVO_SHOW", "welcome"}}},
        {.name = "the second onboarding step",
         .environment = {{"MULVO_SHOW", "welcome"}, {"MULVO_WELCOME_STEP", "2"}},
         .step = 2},
        {.name = "a step that is no integer",
         .environment = {{"MULVO_SHOW", "welcome"}, {"MULVO_WELCOME_STEP", "2.5"}}},
        {.name = "credits on Settings",
         .environment = {{"MULVO_SHOW", "credits"}},
         .page = Page::settings,
         .welcome = false,
         .credits = true},
        {.name = "an unknown surface only hides the onboarding",
         .environment = {{"MULVO_SHOW", "everything"}},
         .welcome = false},
        {.name = "the picker opens at 0.5 s and is shot at 2 s",
         .environment = {{"MULVO_SHOW", "picker"}, {"MULVO_SHOT_FILE", file}},
         .welcome = false,
         .outcome = {.pickerOpened = 0.5, .pictureWritten = 2.0},
         .picture = pickerSize},
        {.name = "the tray's panel opens at 0.5 s and is shot at 2 s",
         .environment = {{"MULVO_SHOW", "menu"}, {"MULVO_SHOT_FILE", file}},
         .welcome = false,
         .outcome = {.menuOpened = 0.5, .pictureWritten = 2.0},
         .picture = menuSize},
        {.name = "no card without a secret, and no quit",
         .environment = {{"MULVO_SHOW", "card"}, {"MULVO_SHOT_FILE", file}, {"MULVO_SHOT_QUIT", "1"}},
         .welcome = false},
        {.name = "the newest secret's card",
         .environment =
             {{"MULVO_SHOW", "card"}, {"MULVO_SHOT_FILE", file}, {"MULVO_SHOT_DELAY", "1"}, {"MULVO_SHOT_QUIT", "1"}},
         .secretInHistory = true,
         .welcome = false,
         .outcome = {.cardShown = 0.5, .pictureWritten = 1.0, .quit = 1.0},
         .picture = cardSize},
        {.name = "a delay that is no number is 2 s",
         .environment = {{"MULVO_SHOW", "leaks"},
                         {"MULVO_SHOT_FILE", file},
                         {"MULVO_SHOT_DELAY", "soon"},
                         {"MULVO_SHOT_QUIT", "yes"}},
         .page = Page::leaks,
         .welcome = false,
         .outcome = {.pictureWritten = 2.0},
         .picture = mainSize},
        {.name = "the output file alone does nothing",
         .environment = {{"MULVO_SHOT_FILE", file}, {"MULVO_SHOT_QUIT", "1"}}},
        {.name = "a missing folder: no file, and the quit",
         .environment = {{"MULVO_SHOW", "today"}, {"MULVO_SHOT_FILE", missing}, {"MULVO_SHOT_QUIT", "1"}},
         .welcome = false,
         .outcome = {.quit = 2.0}},
    };
    // A window the hooks resize is expected to be centred on this area.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This removes the previous case's file, so fs::exists below sees only this case's
        // picture.
        fs::remove(shot);
        clock = ManualClock();
        AppModel& app = build(c.environment);
        // The clips are added oldest first, so the newest secret is the GitHub token: the Stripe
        // key is older, and the plain text after it is not secret.
        if (c.secretInHistory) {
            Clip older, secret, newest;
            older.text = "an older key";
            older.secretKind = "Stripe key";
            secret.text = "the newest key";
            secret.secretKind = "GitHub token";
            newest.text = "plain text";
            for (const Clip* clip : {&older, &secret, &newest}) app.log().add(*clip);
        }
        // This marks onboarding as due at launch, so an expected welcome of false shows that the
        // hooks hid it.
        app.ui().setShowWelcome(true);
        Outcome outcome;
        ScreenshotHooks::apply({app, clock, surfaces(app), [&] { outcome.quit = now(); }});

        EXPECT_EQ(mainWindow->size(), c.size);
        // Centring is checked only when the size changed, since only then is the window moved.
        if (c.size != mainSize) {
            EXPECT_EQ(mainWindow->frameGeometry().center(), screen.center());
        }
        EXPECT_EQ(app.ui().appearanceOverride(), c.appearance);
        EXPECT_EQ(app.ui().page(), c.page);
        EXPECT_EQ(app.ui().showWelcome(), c.welcome);
        EXPECT_EQ(app.ui().welcomeStep(), c.step);
        EXPECT_EQ(app.ui().showCredits(), c.credits);

        // Twelve steps of 0.25 s reach 3 s, past the 2 s default delay for the picture and the
        // quit.
        for (int step = 1; step <= 12; ++step) {
            clock.advance(Seconds(0.25));
            if (picker && !outcome.pickerOpened) outcome.pickerOpened = now();
            if (menu && !outcome.menuOpened) outcome.menuOpened = now();
            // The watcher holding a hidden notice is taken as the card being shown.
            if (app.watcher().hidden() && !outcome.cardShown) outcome.cardShown = now();
            if (fs::exists(shot) && !outcome.pictureWritten) outcome.pictureWritten = now();
        }
        EXPECT_EQ(outcome.pickerOpened, c.outcome.pickerOpened);
        EXPECT_EQ(outcome.menuOpened, c.outcome.menuOpened);
        EXPECT_EQ(outcome.cardShown, c.outcome.cardShown);
        EXPECT_EQ(outcome.pictureWritten, c.outcome.pictureWritten);
        EXPECT_EQ(outcome.quit, c.outcome.quit);
        if (c.outcome.cardShown) {
            EXPECT_EQ(app.watcher().hidden()->kind, "GitHub token");
        }
        // The file is read back as a PNG, and its size must match the one surface the case
        // expects.
        if (c.picture) {
            const QImage picture(QString::fromStdString(file), "PNG");
            EXPECT_EQ(picture.size(), *c.picture);
        }
        // No case may create the missing folder, not even the case that writes into it.
        EXPECT_FALSE(fs::exists(folder.path() / "missing"));
        // This drops the case's model before the next case builds its own.
        models.clear();
    }
}

// The model is gone before the picker's 0.5 s turn, so after 3 s nothing is opened, written or
// quit.
TEST_F(ScreenshotHooksTest, NoTaskRunsOnceTheModelIsGone) {
    const std::string file = (folder.path() / "shot.png").string();
    AppModel& app = build({{"MULVO_SHOW", "picker"}, {"MULVO_SHOT_FILE", file}, {"MULVO_SHOT_QUIT", "1"}});
    bool quit = false;
    ScreenshotHooks::apply({app, clock, surfaces(app), [&] { quit = true; }});
    models.clear();
    clock.advance(Seconds(3));
    EXPECT_EQ(picker, nullptr);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(quit);
}

} // namespace
} // namespace mulvo::test
