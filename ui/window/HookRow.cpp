/*
 * Shows one shell as a SettingRow whose control is either a switch wired to `set` or the absent
 * text. setStatus updates the note and the switch in place while the kind of control stays the
 * same, and rebuilds the row when the control must change between switch and text.
 */
#include "ui/window/HookRow.h"

#include <QVBoxLayout>

#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/PillSwitch.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/Utf8.h"

namespace mulvo::window {
namespace {} // namespace

HookRow::HookRow(const ShellHookStatus& status, std::function<void(bool)> set, QWidget* parent)
    : QWidget(parent),
      status_(status),
      set_(std::move(set)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    build();
}

// The rules are checked in order: a partial install shows the repair text even if the hook also
// reads as installed, and a hooked shell that is not installed still gets the hooked text.
std::string HookRow::note(const ShellHookStatus& status) {
    if (status.partlyInstalled) return "Partly set up. Switch it off and on again to repair it.";
    if (status.hookInstalled) return "Commands holding a secret aren't saved.";
    if (status.isInstalled()) return std::string(Shells::hookNote(status.shell));
    return "Install " + std::string(Shells::title(status.shell)) + " and it shows up here.";
}

void HookRow::setStatus(const ShellHookStatus& status) {
    // Compared against the old status before it is overwritten on the next line.
    const bool rebuild = hasSwitch(status) != hasSwitch(status_);
    status_ = status;
    if (rebuild) {
        // The switch may be the one whose click brought this status.
        row_->hide();
        // Deleted later rather than at once, so a switch still handling its click is not destroyed
        // under it; hiding removes the row from view at once.
        row_->deleteLater();
        build();
        return;
    }
    row_->note()->setText(qs(note(status_)));
    // The switch is set to the status just read, whatever position the click left it in.
    if (switch_) switch_->setChecked(status_.hookInstalled);
}

void HookRow::build() {
    QWidget* control = nullptr;
    switch_ = nullptr;
    if (hasSwitch(status_)) {
        switch_ = new kit::PillSwitch(status_.hookInstalled);
        switch_->setAccessibleName(qs(Shells::title(status_.shell)));
        // The clicked signal carries the switch's new position; nothing here reverts it, and
        // setStatus corrects it.
        connect(switch_, &QAbstractButton::clicked, this, [this](bool on) { set_(on); });
        control = switch_;
    } else {
        control = new kit::InkLabel(QString::fromUtf8(absent), kit::Font::ui(12.5), &Theme::ink3);
    }
    row_ = new kit::SettingRow(qs(Shells::title(status_.shell)), qs(note(status_)), control, this);
    layout()->addWidget(row_);
    // Shown explicitly, because a child added to a widget that is already visible stays hidden
    // otherwise.
    row_->show();
}

} // namespace mulvo::window
