#include "program/ScreenshotHooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QWidget>

#include "platform/LogSink.h"
#include "store/ClipLog.h"
#include "watch/Watcher.h"

namespace mulvo::ScreenshotHooks {

namespace {

// How long the corner card's countdown shows in a picture.
constexpr std::int64_t cardCountdown = 56;
// When the picker and the card open, counted from the hooks.
constexpr Seconds openDelay{0.5};
constexpr Seconds defaultDelay{2.0};

std::optional<std::string_view> variable(const AppModel::Environment& environment, std::string_view name) {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
}

// The whole text as a finite number; absent for anything else.
std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> integer(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The numbers of "WxH": pieces between every "x", empty ones dropped, and
// only those that are numbers kept.
std::vector<double> numbers(std::string_view text) {
    std::vector<double> found;
    while (!text.empty()) {
        const std::size_t cut = text.find('x');
        if (const auto value = number(text.substr(0, cut))) found.push_back(*value);
        text.remove_prefix(cut == std::string_view::npos ? text.size() : cut + 1);
    }
    return found;
}

int pixels(double length) { return static_cast<int>(std::lround(std::clamp(length, 0.0, double{QWIDGETSIZE_MAX}))); }

void resizeCentred(QWidget& window, double width, double height) {
    window.resize(pixels(width), pixels(height));
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

bool isSurface(std::string_view show) {
    return show == "welcome" || show == "credits" || show == "picker" || show == "card" || show == "menu" ||
           named(pages, show).has_value();
}

void openSurface(AppModel& app, std::string_view show) {
    UIState& ui = app.ui();
    ui.setShowWelcome(false);
    if (show == "welcome") {
        ui.setShowWelcome(true);
        const auto step = variable(app.environment(), stepVariable);
        ui.setWelcomeStep(step ? integer(*step) : std::nullopt);
    } else if (show == "credits") {
        ui.setPage(Page::settings);
        ui.setShowCredits(true);
    } else if (const std::optional<Page> page = named(pages, show)) {
        ui.setPage(*page);
    }
}

// Writes the window's picture as a PNG at `path`, replacing what is there,
// with the window's title in it. A picture that cannot be made or written
// leaves no file.
void shoot(QWidget& window, const std::string& path) {
    QImage picture = window.grab().toImage();
    if (picture.isNull()) return;
    picture.setText(titleText, window.windowTitle());
    QSaveFile file(QFile::decodeName(QByteArray::fromStdString(path)));
    if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG")) file.commit();
}

} // namespace

void apply(Context context) {
    AppModel& app = context.app;
    const AppModel::Environment& environment = app.environment();

    if (const auto size = variable(environment, sizeVariable)) {
        const std::vector<double> found = numbers(*size);
        if (QWidget* window = context.surfaces.main(); window && found.size() == 2)
            resizeCentred(*window, found[0], found[1]);
    }
    if (const auto theme = variable(environment, themeVariable))
        app.ui().setAppearanceOverride(*theme == "night" ? Appearance::night : Appearance::day);

    const auto shown = variable(environment, showVariable);
    if (!shown) return;
    const std::string show(*shown);
    const bool quit = variable(environment, quitVariable) == "1";
    if (!isSurface(show)) {
        // Nothing opens and nothing is pictured: the main window's picture
        // would pass for that surface's.
        Log::appError("The screenshot hooks know no surface named " + show);
        if (variable(environment, fileVariable) && quit && context.quit) context.quit();
        return;
    }
    openSurface(app, show);

    QPointer<AppModel> model(&app);
    if (show == "picker" || show == "menu")
        context.scheduler.after(
            openDelay, [model, open = show == "picker" ? context.surfaces.openPicker : context.surfaces.openMenu] {
                if (model) open();
            });
    if (show == "card") {
        const std::vector<Clip>& clips = app.log().clips();
        const auto secret = std::find_if(clips.begin(), clips.end(), [](const Clip& clip) { return clip.isSecret(); });
        if (secret != clips.end())
            context.scheduler.after(openDelay, [model, clip = *secret] {
                if (model) model->watcher().preview(clip, cardCountdown);
            });
    }

    const auto file = variable(environment, fileVariable);
    if (!file) return;
    const auto delayText = variable(environment, delayVariable);
    const std::optional<double> delay = delayText ? number(*delayText) : std::nullopt;
    const std::function<QWidget*()> window = show == "picker" ? context.surfaces.picker
                                             : show == "card" ? context.surfaces.card
                                             : show == "menu" ? context.surfaces.menu
                                                              : context.surfaces.main;
    context.scheduler.after(delay ? Seconds(*delay) : defaultDelay,
                            [model, window, path = std::string(*file), quit, leave = std::move(context.quit)] {
                                if (!model) return;
                                // A surface never made gives no picture; the run ends all
                                // the same, so that a tool waits for the end, not for a time.
                                if (QWidget* target = window()) {
                                    // A panel that holds the keys shows where Tab goes first.
                                    if (QWidget* keys = QWidget::keyboardGrabber(); keys && keys->window() == target) {
                                        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
                                        QCoreApplication::sendEvent(keys, &tab);
                                    }
                                    shoot(*target, path);
                                } else {
                                    Log::appError("The screenshot hooks found no window of that surface");
                                }
                                if (quit && leave) leave();
                            });
}

} // namespace mulvo::ScreenshotHooks
