/*
 * Builds the Terminals page: a scrolled column holding a titled card of per-shell hook switches,
 * the history section from buildHistory, and the confirmation dialog. The switch rows are made
 * late. showEvent calls refresh, which reads every hook status and either updates existing rows in
 * place or creates them when the page first shows. toggle installs or removes a hook, reports the
 * outcome in a toast and refreshes. orderTabStops then threads the switches ahead of the history
 * section's buttons in the tab chain.
 */
#include "ui/window/ShellPage.h"

#include <QVBoxLayout>

#include "app/UIState.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/PillSwitch.h"
#include "ui/scaffold/ModalLayer.h"
#include "ui/scaffold/PageScroll.h"
#include "ui/scaffold/PageTitle.h"
#include "ui/window/ErrorText.h"
#include "ui/window/HookRow.h"

namespace mulvo::window {
namespace {

// Creates a margin-free vertical layout on `owner`; each nested column of the page is made with
// it.
QVBoxLayout* stack(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

ShellPage::ShellPage(Parts parts, QWidget* parent)
    : QWidget(parent),
      ui_(parts.ui),
      watcher_(parts.watcher),
      clock_(parts.clock),
      storage_(parts.storage),
      hooks_(parts.hooks),
      history_(parts.history),
      card_(new kit::Card(16)) {
    auto* hooksSection = new QWidget;
    auto* hooksStack = stack(hooksSection, 8);
    hooksStack->addWidget(new kit::GroupLabel(QStringLiteral("Keep new secrets out")));
    hooksStack->addWidget(card_);
    auto* footer = new kit::InkLabel(QString::fromUtf8(footnote), kit::Font::ui(12), &Theme::ink3);
    footer->setWordWrap(true);
    hooksStack->addWidget(footer);

    auto* content = new QWidget;
    auto* sections = stack(content, PageScroll::gap);
    sections->addWidget(hooksSection);
    sections->addWidget(buildHistory());

    // No kicker, so the page opens straight on its title and note.
    auto* header = new PageTitle(std::nullopt, QString::fromUtf8(title), QString::fromUtf8(note));
    stack(this, 0)->addWidget(new PageScroll(header, content));
    buildDialog();
    setObjectName(QStringLiteral("shell"));
}

ShellPage::~ShellPage() = default;

void ShellPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

// Any exception from install or remove becomes the toast. The refresh runs either way, so a switch
// that failed shows again what the files say.
void ShellPage::toggle(Shell shell, bool on) {
    const std::string name(Shells::title(shell));
    try {
        if (on) {
            hooks_.install(shell);
            ui_.say(name + " hook added. Open a new window to use it.");
        } else {
            hooks_.remove(shell);
            ui_.say(name + " hook removed");
        }
    } catch (const std::exception& error) {
        ui_.say(errorText(error));
    }
    refresh();
}

void ShellPage::refresh() {
    statuses_ = hooks_.status();
    // When there are as many rows as statuses, only their states change, so repeated showings
    // never add duplicate rows.
    if (rows_.size() == statuses_.size()) {
        for (std::size_t k = 0; k < rows_.size(); ++k) rows_[k]->setStatus(statuses_[k]);
        orderTabStops();
        return;
    }
    // Made while the page comes into view: shown at once, not after the next
    // turn of the event loop, as a layout would show them.
    for (const ShellHookStatus& status : statuses_) {
        // A divider goes before every row except the first.
        if (!rows_.empty()) {
            auto* divider = new kit::Divider2(card_);
            card_->content()->addWidget(divider);
            divider->show();
        }
        const Shell shell = status.shell;
        rows_.push_back(new HookRow(
            status, [this, shell](bool on) { toggle(shell, on); }, card_));
        card_->content()->addWidget(rows_.back());
        rows_.back()->show();
    }
    orderTabStops();
}

void ShellPage::orderTabStops() {
    // The rows are made when the page first shows, after the history
    // section's buttons, and Qt's chain keeps the order widgets were made in:
    // the switches are put back before the buttons under them.
    QWidget* previous = nullptr;
    for (HookRow* row : rows_) {
        QWidget* control = row->pillSwitch();
        // A row without a switch is left out of the chain.
        if (!control) continue;
        if (previous) setTabOrder(previous, control);
        previous = control;
    }
    if (!previous) return;
    // The chain continues from the last switch to undo and then to look. With no switches at all,
    // Qt's default order stands.
    setTabOrder(previous, undo_);
    setTabOrder(undo_, look_);
}

} // namespace mulvo::window
