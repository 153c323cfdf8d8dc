/*
 * Builds three of the onboarding's steps from the shared parts, plus finishOnboarding, which every
 * way out uses. MeetStep and ShellStep are fixed layouts whose buttons run the actions passed in.
 * PasteStep rebuilds its key caps whenever the shortcut preference changes. While it is on screen,
 * PasteStep also polls the paster on a timer and switches between the Allowed tick with Continue
 * and the note that pasting cannot happen. finishOnboarding records the user as welcomed, then
 * turns the welcome off in the UI state.
 */
#include "ui/settings/WelcomeSteps.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Paster.h"
#include "app/UIState.h"
#include "ui/kit/Font.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KeyCap.h"
#include "ui/kit/PillButton.h"
#include "ui/settings/WelcomeParts.h"
#include "watch/PickerShortcut.h"
#include "watch/Preferences.h"

namespace mulvo::settings {
namespace {

QString fromView(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// The layout is installed on the step itself, which then owns it.
QVBoxLayout* column(QWidget* step, int spacing) {
    auto* layout = new QVBoxLayout(step);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A row of widgets, vertically centred, pushed to the leading edge.
QHBoxLayout* row(int spacing, std::initializer_list<QWidget*> widgets) {
    // The layout is returned without a parent; the caller's addLayout takes ownership of it.
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return layout;
}

kit::PillButton* button(const QString& text, kit::PillButtonStyle style, QWidget* owner, Action action) {
    auto* pill = new kit::PillButton(text, style);
    // The owner is the connection's context, so the action stops being called once the owner is
    // destroyed.
    QObject::connect(pill, &QAbstractButton::clicked, owner, std::move(action));
    return pill;
}

// For example: "Press <shortcut text> to find any copy.", with the text taken from
// PickerShortcuts.
QString pressTitle(PickerShortcut shortcut) {
    return QStringLiteral("Press %1 to find any copy.").arg(QString::fromStdString(PickerShortcuts::text(shortcut)));
}

} // namespace

void finishOnboarding(Preferences& preferences, UIState& ui) {
    // The welcomed flag is stored before the welcome is hidden.
    preferences.setWelcomed(true);
    ui.setShowWelcome(false);
}

MeetStep::MeetStep(Action next, QWidget* parent) : Step(parent) {
    QVBoxLayout* layout = column(this, 26);
    layout->addWidget(new StepTitle(QStringLiteral("Copy freely. Mulvo keeps the quiet parts quiet."),
                                    QStringLiteral("It remembers what you copy so you can paste it again, and it "
                                                   "knows an API key, a token or a password when it sees one.")));
    auto* points = new QVBoxLayout;
    points->setSpacing(16);
    points->addWidget(new Point("speaker.slash", QStringLiteral("Keys are hushed"),
                                QStringLiteral("Copy one and Mulvo asks Klipper and other clipboard managers to "
                                               "look away.")));
    points->addWidget(new Point("timer", QStringLiteral("Wiped after a minute"),
                                QStringLiteral("Your clipboard lets go of it on its own, unless you've copied "
                                               "something newer.")));
    points->addWidget(new Point("touchid", QStringLiteral("A peek needs your password"),
                                QStringLiteral("Old copies of a key stay dotted out until your password says it's "
                                               "you.")));
    layout->addLayout(points);
    primary_ = button(QStringLiteral("Let's begin"), kit::PillButtonStyle::primary, this, std::move(next));
    layout->addLayout(row(0, {primary_}));
}

PasteStep::PasteStep(Preferences& preferences, Paster& paster, Action next, Action granted, QWidget* parent)
    : Step(parent),
      preferences_(preferences),
      paster_(paster),
      granted_(std::move(granted)),
      allowed_(paster.allowed()),
      title_(new StepTitle({}, QStringLiteral("Pick one and it lands in the app you were in. To do that, Mulvo "
                                              "presses Ctrl+V for you."))),
      caps_(new QWidget),
      allowedLabel_(new Ticked(QStringLiteral("Allowed"))),
      noPasting_(new kit::InkLabel(QString::fromLatin1(noPasting), kit::Font::ui(14), &Theme::ink2)),
      watch_(new QTimer(this)) {
    QVBoxLayout* layout = column(this, 24);
    layout->addWidget(title_);
    auto* capsRow = new QHBoxLayout(caps_);
    capsRow->setContentsMargins(0, 0, 0, 0);
    capsRow->setSpacing(6);
    layout->addWidget(caps_);
    primary_ = button(QStringLiteral("Continue"), kit::PillButtonStyle::primary, this, std::move(next));
    layout->addLayout(row(10, {allowedLabel_, primary_, noPasting_}));
    // Both calls must come after primary_ is made above, because follow shows or hides it.
    // showShortcut fills the empty title and the key caps.
    showShortcut();
    follow();

    watch_->setObjectName(QStringLiteral("permissionWatch"));
    watch_->setInterval(watchMs);
    connect(watch_, &QTimer::timeout, this, &PasteStep::check);
    connect(&preferences, &Preferences::shortcutChanged, this, &PasteStep::showShortcut);
}

void PasteStep::showEvent(QShowEvent* event) {
    // Polling runs only while the step is shown; hideEvent stops it again.
    watch_->start();
    Step::showEvent(event);
}

void PasteStep::hideEvent(QHideEvent* event) {
    watch_->stop();
    Step::hideEvent(event);
}

void PasteStep::check() {
    const bool now = paster_.allowed();
    // Runs before the equality check, and only on a change from not allowed to allowed. It also
    // runs before follow redraws the row. An empty granted_ is skipped.
    if (now && !allowed_ && granted_) granted_();
    if (now == allowed_) return;
    allowed_ = now;
    follow();
}

void PasteStep::follow() {
    // The tick and Continue appear together. Without permission, only the no-pasting note is
    // shown.
    allowedLabel_->setVisible(allowed_);
    primary_->setVisible(allowed_);
    noPasting_->setVisible(!allowed_);
}

void PasteStep::showShortcut() {
    const PickerShortcut shortcut = preferences_.shortcut();
    title_->setTitle(pressTitle(shortcut));
    // The cast relies on the constructor having given caps_ a QHBoxLayout.
    auto* capsRow = static_cast<QHBoxLayout*>(caps_->layout());
    // Empties the row completely, deleting the old key caps and label along with their items.
    // Spacing and stretch items carry no widget, so deleting a null pointer does nothing.
    while (QLayoutItem* item = capsRow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // One key cap for each key of the shortcut, followed by the trailing label and stretch, so the
    // row is the same shape after each change.
    for (const std::string_view cap : PickerShortcuts::caps(shortcut))
        capsRow->addWidget(new kit::KeyCap(fromView(cap), true));
    capsRow->addSpacing(6);
    capsRow->addWidget(new kit::InkLabel(QStringLiteral("from any app"), kit::Font::ui(14), &Theme::ink2));
    capsRow->addStretch(1);
}

ShellStep::ShellStep(Preferences& preferences, UIState& ui, Action next, QWidget* parent) : Step(parent) {
    QVBoxLayout* layout = column(this, 24);
    layout->addWidget(new StepTitle(QStringLiteral("Your terminal remembers too much."),
                                    QStringLiteral("Every command you run goes into a plain text file, tokens and "
                                                   "all. Mulvo can stop new ones going in and sweep out the old "
                                                   "ones. You pick the shells, and every change can be undone.")));
    // The lambda captures references, so preferences and ui must outlive the step. It ends the
    // onboarding, then opens the shell page.
    primary_ = button(QStringLiteral("Show me my terminals"), kit::PillButtonStyle::primary, this, [&preferences, &ui] {
        finishOnboarding(preferences, ui);
        ui.setPage(Page::shell);
    });
    // "Later" uses the default pill style and simply moves on to the next step.
    layout->addLayout(row(10, {primary_, button(QStringLiteral("Later"), {}, this, std::move(next))}));
}

} // namespace mulvo::settings
