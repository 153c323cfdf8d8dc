#pragma once
#include <functional>

#include "app/AppModel.h"
#include "platform/Clock.h"

class QWidget;

namespace mulvo {

// The windows the screenshot hooks can picture. Each surface sets its getter
// when it is made; until then the getter answers null and a picture of that
// surface is skipped.
struct ShotSurfaces {
    std::function<QWidget*()> main = [] { return nullptr; };
    std::function<QWidget*()> picker = [] { return nullptr; };
    std::function<QWidget*()> card = [] { return nullptr; };
    std::function<QWidget*()> menu = [] { return nullptr; };
    std::function<void()> openPicker = [] {};
    std::function<void()> openMenu = [] {};
};

// Developer hooks that start the program in a chosen state and save a PNG of
// one of its windows, for screenshots. Without MULVO_SHOW only the size and
// the theme apply. The PNG's "Title" text is the title of the window pictured,
// so that a reader can tell which surface it shows; a name that is no surface
// gets no picture, not the main window's.
namespace ScreenshotHooks {

constexpr const char* sizeVariable = "MULVO_SIZE";   // "1280x800": the main window's size, centred
constexpr const char* themeVariable = "MULVO_THEME"; // "night", else day
// A page, "welcome", "credits", "picker", "card" or "menu" (the tray's panel,
// with the keyboard's focus on its first stop).
constexpr const char* showVariable = "MULVO_SHOW";
constexpr const char* stepVariable = "MULVO_WELCOME_STEP"; // the onboarding step, with "welcome"
constexpr const char* fileVariable = "MULVO_SHOT_FILE";    // where the PNG goes
constexpr const char* delayVariable = "MULVO_SHOT_DELAY";  // seconds before the picture; 2 by default
constexpr const char* quitVariable = "MULVO_SHOT_QUIT";    // "1": quit after the picture
constexpr const char* titleText = "Title";                 // the PNG text that names the window pictured

struct Context {
    AppModel& app; // its environment holds the variables
    Scheduler& scheduler;
    ShotSurfaces surfaces;
    std::function<void()> quit; // the normal way out, which saves the history
};

// Once, at launch, after onboarding was decided and before the window shows.
// The delayed tasks do nothing once the model is gone.
void apply(Context context);

} // namespace ScreenshotHooks

} // namespace mulvo
