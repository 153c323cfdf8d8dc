// The history half of the Terminals page: scan, results, removal and undo.
#include <system_error>
#include <utility>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/Storage.h"
#include "app/UIState.h"
#include "platform/Clock.h"
#include "platform/qt/MainThread.h"
#include "ui/kit/BusyLabel.h"
#include "ui/kit/Font.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/PillButton.h"
#include "ui/scaffold/ModalCard.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/window/ErrorText.h"
#include "ui/window/HistoryResults.h"
#include "ui/window/HistoryWords.h"
#include "ui/window/ShellPage.h"
#include "watch/Watcher.h"
#include "ui/kit/Utf8.h"

namespace mulvo::window {
namespace {

using kit::PillButtonStyle;
using Kind = PillButtonStyle::Kind;

// The look button's idle text: the first is used before any scan has ended, the second afterwards.
constexpr const char* lookFirst = "Look for secrets";
constexpr const char* lookAgain = "Look again";

} // namespace

QWidget* ShellPage::buildHistory() {
    historySection_ = new QWidget;
    auto* column = new QVBoxLayout(historySection_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // The busy label holds both an idle and a working text; showState decides which one the button
    // shows.
    lookLabel_ = new kit::BusyLabel(QString::fromUtf8(lookFirst), QStringLiteral("Looking"));
    look_ = new kit::PillButton(lookLabel_, PillButtonStyle::pill(Kind::primary, true));
    undo_ = new kit::PillButton(QStringLiteral("Undo last removal"), PillButtonStyle::pill(Kind::quiet, true));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(new kit::GroupLabel(QStringLiteral("Secrets already in history")), 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(undo_, 0, Qt::AlignVCenter);
    header->addWidget(look_, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // Starts empty; showState shows it only while there is a problem.
    problemLine_ = new kit::InkLabel({}, kit::Font::ui(12.5), &Theme::danger);
    problemLine_->setWordWrap(true);
    column->addWidget(problemLine_);

    auto* slot = new QWidget;
    resultsSlot_ = new QVBoxLayout(slot);
    resultsSlot_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(slot);

    connect(look_, &QAbstractButton::clicked, this, &ShellPage::scan);
    connect(undo_, &QAbstractButton::clicked, this, [this] {
        if (lastBackup_) undo(*lastBackup_);
    });
    showState();
    return historySection_;
}

void ShellPage::buildDialog() {
    // The title is left empty here because setConfirm writes it, with the number of picked
    // findings, each time the dialog opens.
    dialogCard_ = new ModalCard(QString());
    dialogCard_->addSentence(QString::fromUtf8(removalNote));
    // Neither answer is a default: Return starts nothing.
    cancel_ = new kit::PillButton(QStringLiteral("Cancel"), PillButtonStyle::quiet);
    remove_ = new kit::PillButton(QStringLiteral("Remove"), PillButtonStyle::primary);
    dialogCard_->addAnswers({cancel_, remove_});
    dialog_ = new ModalLayer(
        dialogCard_, [this] { setConfirm(false); }, confirmMs, this);
    // Starts closed, without animation.
    dialog_->setOpen(false, false);

    connect(cancel_, &QAbstractButton::clicked, this, [this] { setConfirm(false); });
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        setConfirm(false);
        scrub();
    });
}

void ShellPage::scan() {
    // Each scan gets the next number, so scanned can tell whether its reports belong to the newest
    // scan.
    const std::uint64_t number = ++scans_;
    scanning_ = true;
    problem_.reset();
    showState();
    // The worker lambda captures a copy of the scanner rather than referring to history_.
    runOffMainThread(
        *this, [scanner = history_] { return scanner.scan(); },
        [this, number](std::vector<HistoryFileReport> reports) { scanned(number, std::move(reports)); });
}

void ShellPage::scanned(std::uint64_t number, std::vector<HistoryFileReport> reports) {
    // An older scan may end after a newer one: its files are as they were
    // before, say, a removal, so it is dropped.
    if (number != scans_) return;
    showReports(std::move(reports));
}

void ShellPage::showReports(std::vector<HistoryFileReport> reports) {
    // Every finding starts ticked. For example, reports with 2 and 3 findings leave 5 ids in
    // picked_.
    picked_.clear();
    for (const HistoryFileReport& report : reports)
        for (const HistoryFinding& finding : report.findings) picked_.insert(finding.id());
    reports_ = std::move(reports);
    scanning_ = false;
    showResults();
    showState();
}

void ShellPage::pick(const std::string& id) {
    // erase returns 0 when the id was absent. This one call therefore unticks a ticked id and
    // ticks an unticked one.
    if (!picked_.erase(id)) picked_.insert(id);
    if (results_) results_->setPicked(picked_);
}

void ShellPage::setConfirm(bool open) {
    // A repeated request changes nothing, so focus moves only on a real open or close.
    if (open == confirm_) return;
    confirm_ = open;
    if (open) dialogCard_->setTitle(qs(HistoryWords::removeTitle(picked_.size())));
    dialog_->raise();
    dialog_->setOpen(open);
    // Opening puts focus on Cancel. Closing gives focus back to the results' remove button when
    // there is one.
    if (open)
        cancel_->setFocus(Qt::OtherFocusReason);
    else if (results_ && results_->removeButton())
        results_->removeButton()->setFocus(Qt::OtherFocusReason);
}

void ShellPage::scrub() {
    // Without finished reports there is nothing to remove, and a removal that is already running
    // is not started a second time.
    if (!reports_ || removing_) return;
    std::vector<HistoryFinding> findings;
    for (const HistoryFileReport& report : *reports_)
        for (const HistoryFinding& finding : report.findings)
            if (picked_.contains(finding.id())) findings.push_back(finding);
    removing_ = true;
    problem_.reset();
    showState();
    // A large file takes seconds to rewrite: the work runs on a worker with a
    // copy of the scanner, and its result comes back here.
    runOffMainThread(
        *this,
        [scanner = history_, findings = std::move(findings), parent = storage_.backups(),
         name = "History " + ShellHooks::stamp(clock_.now())] {
            // Set before the try, so the error result can still name the intended folder if
            // creating it throws.
            std::filesystem::path folder = parent / name;
            std::vector<ScrubResult> results;
            try {
                folder = HistoryScanner::newBackupFolder(parent, name);
                results = scanner.scrub(findings, folder);
            } catch (const std::system_error& error) {
                // A single result with nothing removed carries every finding and the error text,
                // so scrubbed receives the failure like any other result.
                results.push_back(
                    {folder, 0, findings, {}, "Couldn't make the backup folder: " + error.code().message()});
            }
            // Nothing backed up: no folder left behind.
            std::error_code ignored;
            // Removing a directory succeeds only when it is empty, so a folder that holds backups
            // stays. Any error is ignored.
            std::filesystem::remove(folder, ignored); // only when empty
            return std::pair(folder, std::move(results));
        },
        [this](const std::pair<std::filesystem::path, std::vector<ScrubResult>>& done) {
            scrubbed(done.first, done.second);
        });
}

void ShellPage::scrubbed(const std::filesystem::path& folder, const std::vector<ScrubResult>& results) {
    removing_ = false;
    // Totals the removals across all files and keeps every result that did not verify, for the
    // problem line.
    std::int64_t removed = 0;
    std::vector<ScrubResult> failed;
    for (const ScrubResult& result : results) {
        removed += result.removed;
        if (!result.verified()) failed.push_back(result);
    }
    // Set even when nothing was removed, so the undo button appears after every finished removal.
    lastBackup_ = folder;
    ui_.say(HistoryWords::removed(removed));
    scan();
    // After the rescan has started, which clears the line: it stays until
    // the next scan the user starts.
    if (!failed.empty()) problem_ = HistoryWords::couldntFinish(failed, history_.home());
    // showState runs again because scan drew the state before the problem was set.
    showState();
}

void ShellPage::undo(const std::filesystem::path& backup) {
    // Refused while a removal is running.
    if (removing_) return;
    std::vector<std::filesystem::path> restored;
    try {
        // Runs on the main thread. A throw leaves lastBackup_ set, so the undo button stays
        // available for another try.
        restored = history_.restore(backup);
    } catch (const std::exception& error) {
        problem_ = "Couldn't put the files back: " + errorText(error);
        showState();
        return;
    }
    ui_.say(HistoryWords::putBack(restored.size()));
    // After a successful restore the folder has been used, which hides the undo button.
    lastBackup_.reset();
    scan();
}

void ShellPage::showState() {
    const bool busy = scanning_ || removing_;
    // Null unless a kit button holds the window's focus.
    auto* focused = dynamic_cast<kit::KitButton*>(window()->focusWidget());
    if (busy && focused && (focused == look_ || (results_ && focused == results_->removeButton()))) {
        // Remembers which button had focus and whether it showed its focus ring, then drops the
        // focus before the code below disables the button.
        heldFocus_ = HeldFocus{focused != look_, focused->showsFocus()};
        focused->clearFocus();
    }
    lookLabel_->setIdle(QString::fromUtf8(reports_ ? lookAgain : lookFirst));
    lookLabel_->setWorking(removing_ ? QStringLiteral("Removing") : QStringLiteral("Looking"));
    lookLabel_->setBusy(scanning_ || removing_);
    look_->setText(lookLabel_->shownText());
    look_->setPillStyle(PillButtonStyle::pill(reports_ ? Kind::secondary : Kind::primary, true));
    // Looking also requires the watcher's scanner; without it the button stays disabled.
    look_->setEnabled(!scanning_ && !removing_ && watcher_.scanner());
    undo_->setVisible(lastBackup_.has_value());
    undo_->setEnabled(!removing_);
    // A removal requires at least one ticked finding.
    if (results_ && results_->removeButton()) results_->removeButton()->setEnabled(!removing_ && !picked_.empty());
    problemLine_->setText(qs(problem_.value_or(std::string())));
    problemLine_->setVisible(problem_.has_value());
    // Focus is restored only after all work has ended, and only if a button gave it up.
    if (busy || !heldFocus_) return;
    const HeldFocus held = *std::exchange(heldFocus_, std::nullopt);
    // Unless the user has moved on meanwhile.
    if (window()->focusWidget()) return;
    kit::PillButton* remove = results_ ? results_->removeButton() : nullptr;
    // For example, focus held on remove comes back to look when the rescan leaves nothing ticked
    // and remove is disabled.
    kit::PillButton* back = held.onRemove && remove && remove->isEnabled() ? remove : look_;
    // The focus reason matches whether the ring showed before, so a keyboard user gets the same
    // look back.
    if (back->isEnabled()) back->setFocus(held.ringed ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void ShellPage::showResults() {
    // The old results widget is deleted before the new one is made; on the first scan results_ is
    // null and the delete does nothing.
    delete results_;
    // The clock's time is truncated to whole Date units before the results compare against it.
    const Date now = std::chrono::time_point_cast<Date::duration>(clock_.now());
    results_ = new HistoryResults(*reports_, picked_, history_.home(), now,
                                  {[this](const std::string& id) { pick(id); }, [this] { setConfirm(true); }});
    resultsSlot_->addWidget(results_);
}

} // namespace mulvo::window
