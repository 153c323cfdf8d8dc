/*
 * Keeps the main window's transient state and emits a field's signal only after a setter really
 * changes it. The local `change` helper makes that comparison for most setters, and `reveal` and
 * `conceal` use the set's own results instead. Toasts run through `say`: while the window is shown
 * the text becomes `toast_` and a scheduler timer clears it later; while it is hidden the text
 * goes out as `saidAway`. `theme` resolves the override, the stored appearance and the desktop
 * scheme into one palette.
 */
#include "app/UIState.h"

#include "platform/Defaults.h"

namespace mulvo {

namespace {
// Writes `value` into `field`; true when that changed it.
template <class T>
bool change(T& field, T value) {
    // Equal values are neither written nor reported, so a setter that returns here emits nothing.
    if (field == value) return false;
    field = std::move(value);
    return true;
}
} // namespace

// When no appearance name is stored, or `named` finds none for it, the window starts with the
// system appearance.
UIState::UIState(Defaults& standard, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      standard_(standard),
      scheduler_(scheduler),
      appearance_(named(appearances, standard.string(appearanceKey).value_or("")).value_or(Appearance::system)) {}

// The pending clear captures `this`, so its timer is cancelled before the state goes.
UIState::~UIState() { toastTimer_.cancel(); }

void UIState::setPage(Page page) {
    if (change(page_, page)) Q_EMIT pageChanged();
}

void UIState::setShowWelcome(bool show) {
    if (change(showWelcome_, show)) Q_EMIT showWelcomeChanged();
}

void UIState::setShowCredits(bool show) {
    if (change(showCredits_, show)) Q_EMIT showCreditsChanged();
}

void UIState::setRevealed(std::set<Uuid> revealed) {
    if (change(revealed_, std::move(revealed))) Q_EMIT revealedChanged();
}

void UIState::reveal(const Uuid& id) {
    // `second` is false for an id already in the set, so revealing it twice emits once.
    if (revealed_.insert(id).second) Q_EMIT revealedChanged();
}

void UIState::conceal(const Uuid& id) {
    // Erasing an id that is not in the set removes nothing and emits nothing.
    if (revealed_.erase(id) > 0) Q_EMIT revealedChanged();
}

void UIState::setAppearanceOverride(std::optional<Appearance> appearance) {
    if (change(appearanceOverride_, appearance)) Q_EMIT appearanceOverrideChanged();
}

void UIState::setWelcomeStep(std::optional<std::int64_t> step) {
    if (change(welcomeStep_, step)) Q_EMIT welcomeStepChanged();
}

void UIState::setAppearance(Appearance appearance) {
    const bool changed = change(appearance_, appearance);
    // The choice is stored before the signal, so slots already see it saved.
    standard_.setString(appearanceKey, info(appearance).id);
    if (changed) Q_EMIT appearanceChanged();
}

void UIState::setWindowShown(bool shown) {
    windowShown_ = shown;
    // A toast never waits in a hidden window to show when it opens.
    if (!shown) {
        toastTimer_.cancel();
        // This emits `toastChanged` only when a toast was up.
        setToast(std::nullopt);
    }
}

void UIState::say(const std::string& text, Seconds time) {
    if (!windowShown_) {
        Q_EMIT saidAway(text, time);
        return;
    }
    // Repeating the current text emits nothing, but the timer still restarts: "Copied" said at 0 s
    // and again at 2 s clears at 4.4 s.
    setToast(text);
    toastTimer_.cancel();
    // The cancelled timer of an earlier toast never clears this one.
    toastTimer_ = scheduler_.after(time, [this] { setToast(std::nullopt); });
}

void UIState::setToast(std::optional<std::string> toast) {
    if (change(toast_, std::move(toast))) Q_EMIT toastChanged();
}

Theme UIState::theme(Brightness scheme) const {
    // The override wins; with neither override nor stored choice set to day or night, the desktop
    // scheme decides.
    switch (appearanceOverride_.value_or(appearance_)) {
    case Appearance::day: return Theme::day;
    case Appearance::night: return Theme::night;
    case Appearance::system: break;
    }
    return scheme == Brightness::dark ? Theme::night : Theme::day;
}

} // namespace mulvo
