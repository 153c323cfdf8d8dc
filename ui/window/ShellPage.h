#pragma once
#include <vector>

#include <QWidget>

#include "shellguard/ShellHooks.h"

class QVBoxLayout;

namespace mulvo {
class AppModel;
}

namespace mulvo::kit {
class Card;
}

namespace mulvo::window {

class HookRow;

// The Terminals page: a switch per shell that installs or removes its history
// hook, and the section on secrets already in history files. The page keeps
// no state beyond its visit; the hooks' state is read from the files each
// time it is shown and after each switch, on the main thread.
class ShellPage final : public QWidget {
public:
    static constexpr const char* title = "Shell history";
    static constexpr const char* note =
        "Paste a token into a command and your shell saves it to a history file in plain text. Mulvo can keep new "
        "ones out and remove the ones already there. Every change is backed up and can be undone.";
    static constexpr const char* footnote =
        "Each switch adds one marked line to that shell's startup file, which loads a small hook. The hook asks "
        "mulvo-check, inside Mulvo, whether a command holds a secret. Nothing leaves your computer. Takes effect in "
        "new shell windows.";

    explicit ShellPage(AppModel& app, QWidget* parent = nullptr);
    // With other hooks than the model's, for tests.
    ShellPage(AppModel& app, const ShellHooks& hooks, QWidget* parent = nullptr);

    // Installs (on) or removes the shell's hook, says how it went in a toast,
    // then reads every status again.
    void toggle(Shell shell, bool on);

    const std::vector<ShellHookStatus>& statuses() const { return statuses_; }
    const std::vector<HookRow*>& rows() const { return rows_; }
    kit::Card* hooksCard() const { return card_; }
    // The section on history files already written.
    QVBoxLayout* historySection() const { return history_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppModel& app_;
    const ShellHooks& hooks_;
    std::vector<ShellHookStatus> statuses_;
    std::vector<HookRow*> rows_;
    kit::Card* card_;
    QVBoxLayout* history_;
};

} // namespace mulvo::window
