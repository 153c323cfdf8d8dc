#pragma once
#include <functional>

#include <QWidget>

class QTimer;

namespace mulvo {
class AppModel;
class Paster;
class Pasteboard;
class Watcher;
} // namespace mulvo

namespace mulvo::kit {
class InkLabel;
class PillButton;
} // namespace mulvo::kit

// The content of the onboarding's four steps; each is made anew whenever its
// step comes on screen.
namespace mulvo::settings {

class StepTitle;
class Ticked;

using Action = std::function<void()>;

// Both ways out of the onboarding: the user is marked welcomed, then it goes.
void finishOnboarding(AppModel& app);

// What the onboarding's steps answer to Return: the button of their main action.
class Step : public QWidget {
public:
    using QWidget::QWidget;
    kit::PillButton* primary() const { return primary_; }

protected:
    kit::PillButton* primary_ = nullptr;
};

// Step 0: what happens to a copy.
class MeetStep final : public Step {
public:
    MeetStep(Action next, QWidget* parent = nullptr);
};

// Step 1: the picker's shortcut, and whether Mulvo can paste for the user. While
// on screen it asks the paster every watchMs; when pasting becomes possible it
// calls `granted`, which moves the onboarding on a little later.
class PasteStep final : public Step {
public:
    static constexpr int watchMs = 1000;
    static constexpr const char* noPasting =
        "This display takes no synthesised keys, so picking a copy just copies it.";

    PasteStep(AppModel& app, Paster& paster, Action next, Action granted, QWidget* parent = nullptr);

    bool allowed() const { return allowed_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void check();
    void follow();
    void showShortcut();

    AppModel& app_;
    Paster& paster_;
    Action granted_;
    bool allowed_;
    StepTitle* title_;
    QWidget* caps_;
    Ticked* allowedLabel_;
    kit::InkLabel* noPasting_;
    QTimer* watch_;
};

// Step 2: the shell history; it may end the onboarding on the Terminals page.
class ShellStep final : public Step {
public:
    ShellStep(AppModel& app, Action next, QWidget* parent = nullptr);
};

// Step 3: a made-up key to copy and watch being hushed.
class TryStep final : public Step {
public:
    static constexpr const char* hushedFormat = "%1 hushed. That's all there is to it.";

    // The key goes on `pasteboard` as another program's copy would; `watcher`
    // says when it is hushed.
    TryStep(Watcher& watcher, Pasteboard& pasteboard, Action done, QWidget* parent = nullptr);

    bool tried() const { return tried_; }

private:
    void copy();
    void follow();

    Watcher& watcher_;
    Pasteboard& pasteboard_;
    bool tried_ = false;
    kit::PillButton* copyButton_;
    Ticked* hushed_;
};

} // namespace mulvo::settings
