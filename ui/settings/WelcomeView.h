#pragma once
#include <array>

#include <QWidget>

class QTimer;

namespace mulvo {
class Pasteboard;
class Paster;
class Preferences;
class UIState;
class Watcher;
} // namespace mulvo

namespace mulvo::kit {
class InkLabel;
class PillButton;
class Tween;
} // namespace mulvo::kit

namespace mulvo::settings {

class Step;
class StepRow;

// The onboarding, laid over the whole main window while it is due: the side
// column with the list of steps, and the step column with the step's content
// and the way back and on. Each time it is shown it opens at the step the UI
// state presets, else at the first. Return presses the focused button, else
// the step's main one.
class WelcomeView final : public QWidget {
public:
    static constexpr int stepCount = 4;
    static constexpr int sideWidth = 280;
    static constexpr int backMs = 250;
    // After pasting became possible on the paste step.
    static constexpr int autoNextMs = 600;
    static constexpr std::array<const char*, stepCount> titles{"Meet Mulvo", "Paste where you were", "Terminals",
                                                               "Try a fake key"};

    // The last step puts its key on `pasteboard` as another program would and
    // waits for `watcher` to hush it. `paster` says whether this display takes
    // synthesised keys. All outlive the view.
    WelcomeView(Preferences& preferences, UIState& ui, Watcher& watcher, Pasteboard& pasteboard, Paster& paster,
                QWidget* parent = nullptr);

    int step() const { return step_; }
    StepRow* row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    // The content of the step shown.
    Step* content() const { return content_; }

protected:
    // Tab goes round the onboarding's own controls, which cover the window.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Motion { none, forward, back };

    void next();
    void back();
    // Opens at the preset step, else the first, without a move.
    void restart();
    void open(int step, Motion motion);
    Step* make(int step);

    Preferences& preferences_;
    UIState& ui_;
    Watcher& watcher_;
    Pasteboard& pasteboard_;
    Paster& paster_;
    int step_ = -1;
    std::array<StepRow*, stepCount> rows_{};
    kit::InkLabel* label_;
    QWidget* stage_;
    Step* content_ = nullptr;
    kit::PillButton* back_;
    kit::PillButton* skip_;
    QTimer* autoNext_;
};

} // namespace mulvo::settings
