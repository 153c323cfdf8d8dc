#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include <QObject>

#include "app/Page.h"
#include "app/Theme.h"
#include "platform/Clock.h"
#include "platform/ColorScheme.h"
#include "store/Uuid.h"

namespace mulvo {

class Defaults;

// The state of the main window that is neither a setting nor history. One
// instance, owned by the model, used on the main thread only. Each field has a
// signal, emitted only when a write changes it.
class UIState final : public QObject {
    Q_OBJECT

public:
    // How long a toast stays up.
    static constexpr Seconds toastTime{2.4};
    // How long a toast that says what to do stays up.
    static constexpr Seconds readingTime{8};
    // The key of the appearance in the standard suite (also in demo mode).
    static constexpr const char* appearanceKey = "appearance";

    // Loads the appearance from `standard`, which outlives the state; the
    // toast's timer runs on `scheduler`.
    UIState(Defaults& standard, Scheduler& scheduler, QObject* parent = nullptr);
    ~UIState() override;

    Page page() const { return page_; }
    bool showWelcome() const { return showWelcome_; }
    const std::optional<std::string>& toast() const { return toast_; }
    bool showCredits() const { return showCredits_; }
    // The secret clips shown unmasked.
    const std::set<Uuid>& revealed() const { return revealed_; }
    // A temporary appearance that wins over `appearance`; never stored.
    std::optional<Appearance> appearanceOverride() const { return appearanceOverride_; }
    // The onboarding step to open at; absent means the first.
    std::optional<std::int64_t> welcomeStep() const { return welcomeStep_; }
    Appearance appearance() const { return appearance_; }

    void setPage(Page page);
    void setShowWelcome(bool show);
    void setShowCredits(bool show);
    void setRevealed(std::set<Uuid> revealed);
    void reveal(const Uuid& id);
    void conceal(const Uuid& id);
    void setAppearanceOverride(std::optional<Appearance> appearance);
    void setWelcomeStep(std::optional<std::int64_t> step);
    // Also stores the choice, on every write.
    void setAppearance(Appearance appearance);

    // Whether the main window is on screen; until the program says otherwise
    // it is taken to be.
    bool windowShown() const { return windowShown_; }
    void setWindowShown(bool shown);

    // Shows `text` as the toast for `time` from now, in place of any other,
    // while the main window is shown; otherwise hands it on as `saidAway`.
    void say(const std::string& text, Seconds time = toastTime);

    // The palette for a window under the desktop's `scheme`.
    Theme theme(Brightness scheme) const;

Q_SIGNALS:
    void pageChanged();
    void showWelcomeChanged();
    void toastChanged();
    void showCreditsChanged();
    void revealedChanged();
    void appearanceOverrideChanged();
    void welcomeStepChanged();
    void appearanceChanged();
    // A message said while the main window is hidden, for the surfaces that
    // the user sees then.
    void saidAway(const std::string& text, Seconds time);

private:
    void setToast(std::optional<std::string> toast);

    Defaults& standard_;
    Scheduler& scheduler_;
    Page page_ = Page::today;
    bool showWelcome_ = false;
    std::optional<std::string> toast_;
    bool showCredits_ = false;
    std::set<Uuid> revealed_;
    std::optional<Appearance> appearanceOverride_;
    std::optional<std::int64_t> welcomeStep_;
    Appearance appearance_;
    bool windowShown_ = true;
    TimerHandle toastTimer_;
};

} // namespace mulvo
