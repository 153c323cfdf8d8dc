#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QWidget>

#include "shellguard/HistoryScanner.h"
#include "shellguard/ShellHooks.h"

class QLabel;
class QVBoxLayout;

namespace mulvo {
class Clock;
class Storage;
class UIState;
class Watcher;
} // namespace mulvo

namespace mulvo::kit {
class BusyLabel;
class Card;
class PillButton;
} // namespace mulvo::kit

namespace mulvo::window {

class HistoryResults;
class HookRow;
class ModalCard;
class ModalLayer;

// The Terminals page: a switch per shell that installs or removes its history
// hook, and the section on secrets already in history files, which scans them
// on a worker, lists what it found with every finding ticked, removes the
// ticked ones after asking, and puts the last removal's files back. The page
// keeps no state beyond its visit; the hooks' state is read from the files
// each time it is shown and after each switch. The scans and the removal run
// on workers; the undo runs on the main thread.
class ShellPage final : public QWidget {
public:
    static constexpr const char* title = "Shell history";
    static constexpr const char* note =
        "Paste a token into a command and your shell saves it to a history file in plain text. Mulvo can keep new "
        "ones out and remove the ones already there. Every change is backed up and can be undone.";
    static constexpr const char* footnote =
        "Each switch adds one marked line to that shell's startup file, which loads a small hook. The hook asks "
        "mulvo-check, inside Mulvo, whether a command holds a secret. Nothing leaves your computer. Takes effect in "
        "new shell windows. In bash, a command that is all one group in parentheses is checked only once it ends.";
    static constexpr const char* removalNote =
        "Those commands are taken out of their history files. A copy of each file goes to Mulvo's backups first, so "
        "you can undo it. Close other terminal windows first: an open shell can write its history back when it "
        "exits.";
    static constexpr int confirmMs = 180;

    // What the page works with; all of it outlives the page.
    struct Parts {
        UIState& ui;            // the toasts
        const Watcher& watcher; // whether there are rules to look with
        const Clock& clock;
        const Storage& storage; // where the backups go
        const ShellHooks& hooks;
        const HistoryScanner& history;
    };

    explicit ShellPage(Parts parts, QWidget* parent = nullptr);
    ~ShellPage() override;

    // Installs (on) or removes the shell's hook, says how it went in a toast,
    // then reads every status again.
    void toggle(Shell shell, bool on);

    // Looks through the history files on a worker with a copy of the scanner;
    // the results on the page stay until the new ones come. Scans may
    // overlap (a removal rescans while the user's scan runs): only the newest
    // one's reports are shown, and the page stops looking when it ends. A
    // page gone by then is left alone.
    void scan();
    // Removes the ticked findings into a new backup folder on a worker, the
    // page busy meanwhile; then says how many went, keeps the folder for
    // undo and scans again. Files it could not finish are named in the red
    // line until the next scan.
    void scrub();
    // Puts back the files of a removal's backup folder and scans again; a
    // failure shows in the red line and keeps the folder.
    void undo(const std::filesystem::path& backup);
    // Ticks or unticks one finding by its id.
    void pick(const std::string& id);
    // Opens or closes the dialog that asks before a removal.
    void setConfirm(bool open);
    // Shows reports as the end of the newest scan does: every finding ticked.
    void showReports(std::vector<HistoryFileReport> reports);

    const std::vector<ShellHookStatus>& statuses() const { return statuses_; }
    const std::vector<HookRow*>& rows() const { return rows_; }
    kit::Card* hooksCard() const { return card_; }
    // The section on history files already written.
    QWidget* historySection() const { return historySection_; }

    // Absent until a scan has ended.
    const std::optional<std::vector<HistoryFileReport>>& reports() const { return reports_; }
    bool scanning() const { return scanning_; }
    bool removing() const { return removing_; }
    const std::set<std::string>& picked() const { return picked_; }
    bool confirm() const { return confirm_; }
    const std::optional<std::filesystem::path>& lastBackup() const { return lastBackup_; }
    const std::optional<std::string>& problem() const { return problem_; }

    kit::PillButton* lookButton() const { return look_; }
    kit::BusyLabel* lookLabel() const { return lookLabel_; }
    kit::PillButton* undoButton() const { return undo_; }
    QLabel* problemLine() const { return problemLine_; }
    // Null until a scan has ended.
    HistoryResults* results() const { return results_; }
    ModalLayer* dialog() const { return dialog_; }
    ModalCard* dialogCard() const { return dialogCard_; }
    kit::PillButton* cancelButton() const { return cancel_; }
    kit::PillButton* confirmButton() const { return remove_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void orderTabStops();
    QWidget* buildHistory();
    void buildDialog();
    // Takes the reports of scan `number` when it is still the newest.
    void scanned(std::uint64_t number, std::vector<HistoryFileReport> reports);
    // Takes a removal's results into `folder` from its worker.
    void scrubbed(const std::filesystem::path& folder, const std::vector<ScrubResult>& results);
    // Shows the state in the section's header and lines. A button pressed
    // from the keyboard that waits while the page works gives up the focus
    // meanwhile, as Qt would hand it to the next control along (the sidebar's
    // first page, say), and takes it back when the work ends: the removal's
    // button, or "Look again" when nothing is left to remove.
    void showState();
    void showResults();

    UIState& ui_;
    const Watcher& watcher_;
    const Clock& clock_;
    const Storage& storage_;
    const ShellHooks& hooks_;
    const HistoryScanner& history_;
    std::vector<ShellHookStatus> statuses_;
    std::vector<HookRow*> rows_;
    kit::Card* card_;

    std::optional<std::vector<HistoryFileReport>> reports_;
    bool scanning_ = false;
    bool removing_ = false;
    std::set<std::string> picked_;
    bool confirm_ = false;
    std::optional<std::filesystem::path> lastBackup_;
    std::optional<std::string> problem_;
    // The number of the newest scan started.
    std::uint64_t scans_ = 0;
    // The focus a waiting button gave up, while the page works.
    struct HeldFocus {
        bool onRemove; // else on the look button
        bool ringed;
    };
    std::optional<HeldFocus> heldFocus_;

    QWidget* historySection_ = nullptr;
    kit::PillButton* look_ = nullptr;
    kit::BusyLabel* lookLabel_ = nullptr;
    kit::PillButton* undo_ = nullptr;
    QLabel* problemLine_ = nullptr;
    QVBoxLayout* resultsSlot_ = nullptr;
    HistoryResults* results_ = nullptr;
    ModalLayer* dialog_ = nullptr;
    ModalCard* dialogCard_ = nullptr;
    kit::PillButton* cancel_ = nullptr;
    kit::PillButton* remove_ = nullptr;
};

} // namespace mulvo::window
