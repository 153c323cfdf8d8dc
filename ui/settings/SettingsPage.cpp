/*
 * Builds the Settings page: eight sections, each a caption over a card made by SectionBuilder,
 * stacked in a PageScroll under the title. Most controls are bound both ways to Preferences
 * through Bind; the rest call into Services, UIState and Watcher, and the page follows their
 * signals. Every row is recorded in sections_ so row() can find it by title. While the page is
 * shown a repeating poll keeps the paste notes in step with the X server; hiding or destroying the
 * page cancels it.
 */
#include "ui/settings/SettingsPage.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "app/UIState.h"
#include "app/Hotkey.h"
#include "app/Opening.h"
#include "app/Paster.h"
#include "app/Updates.h"
#include "app/Version.h"
#include "platform/FileViewer.h"
#include "platform/LoginItem.h"
#include "platform/Opener.h"
#include "store/ClipLog.h"
#include "ui/kit/Card.h"
#include "ui/kit/Divider2.h"
#include "ui/kit/Font.h"
#include "ui/kit/Foreground.h"
#include "ui/kit/GroupLabel.h"
#include "ui/kit/InkLabel.h"
#include "ui/kit/KitRoot.h"
#include "ui/kit/PillButton.h"
#include "ui/kit/PillSwitch.h"
#include "ui/kit/SettingRow.h"
#include "ui/kit/Spinner.h"
#include "ui/scaffold/PageScroll.h"
#include "ui/scaffold/PageTitle.h"
#include "ui/settings/CarefulAppsList.h"
#include "ui/settings/SettingBindings.h"
#include "ui/settings/SettingsChoices.h"
#include "watch/Watcher.h"
#include "ui/kit/Utf8.h"

namespace mulvo::settings {
namespace {

using Kind = kit::PillButtonStyle::Kind;
constexpr int cardPadding = 16, sectionSpacing = 8, editorPadding = 10, proofPadding = 8, controlSpacing = 16;

// Every small button on the page is a pill of the given kind titled from UTF-8 text.
kit::PillButton* smallPill(const char* title, Kind kind) {
    return new kit::PillButton(QString::fromUtf8(title), kit::PillButtonStyle::pill(kind, true));
}

// Several controls side by side at a row's trailing edge.
QWidget* sideBySide(std::initializer_list<QWidget*> controls) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(controlSpacing);
    for (QWidget* control : controls) row->addWidget(control, 0, Qt::AlignVCenter);
    return box;
}

// A widget held with empty space above and below.
QWidget* padded(QWidget* inner, int above, int below) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, above, 0, below);
    column->addWidget(inner);
    return box;
}

// Builds one section: its caption over a card whose rows a hairline separates.
class SectionBuilder {
public:
    // The section goes into `sections` with no rows yet; later rows are appended to
    // sections.back(), so each builder must finish its rows before the next builder is made.
    SectionBuilder(std::vector<SettingsPage::Section>& sections, const char* caption)
        : box_(new QWidget),
          section_{new kit::GroupLabel(QString::fromUtf8(caption)), new kit::Card(cardPadding), {}} {
        auto* column = new QVBoxLayout(box_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(sectionSpacing);
        column->addWidget(section_.caption);
        column->addWidget(section_.card);
        sections.push_back(section_);
        sections_ = &sections;
    }

    kit::SettingRow* row(const char* title, const std::optional<QString>& note, QWidget* control) {
        return row(QString::fromUtf8(title), note, control);
    }
    kit::SettingRow* row(const QString& title, const std::optional<QString>& note, QWidget* control) {
        auto* made = new kit::SettingRow(title, note, control);
        // A hairline goes before every row but the first, so n rows get n - 1 dividers; elements
        // placed with add() don't count, since only recorded rows are checked.
        if (!sections_->back().rows.empty()) add(new kit::Divider2);
        add(made);
        sections_->back().rows.push_back(made);
        return made;
    }
    // Places a widget in the card without recording it as a row, so row() won't find it and no
    // hairline precedes it.
    void add(QWidget* element) { section_.card->content()->addWidget(element); }

    QWidget* box() const { return box_; }

private:
    QWidget* box_;
    SettingsPage::Section section_;
    std::vector<SettingsPage::Section>* sections_;
};

const char* pasteNote(bool allowed) {
    return allowed ? "Picking a copy drops it into the app you were in."
                   : "Needs the XTEST extension of the X server so Mulvo can press Ctrl+V for you. Without it, "
                     "picking a copy only copies it.";
}

const char* askNote(bool allowed) {
    return allowed ? "Press Ctrl+V with a hushed key on the clipboard and Mulvo asks first. Pastes from Mulvo "
                     "itself go straight through."
                   : "Needs XTEST, the same X server extension Mulvo uses to paste for you.";
}

const char* shortcutNote(bool taken) {
    return taken ? "Another app already uses that one. Pick another." : "Opens the copy finder in any app.";
}

} // namespace

// axAllowed_ and loginOn_ read from services_, so they rely on services_ being initialised first;
// members initialise in the order they are declared.
SettingsPage::SettingsPage(Preferences& preferences, UIState& ui, Watcher& watcher, const ClipLog& log,
                           Services services, QWidget* parent)
    : QWidget(parent),
      preferences_(preferences),
      ui_(ui),
      watcher_(watcher),
      log_(log),
      services_(std::move(services)),
      axAllowed_(services_.paster.allowed()),
      loginOn_(services_.loginItem.isOn()) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(window::PageScroll::gap);
    // This order is also the order of sections_, and it puts the paste row at pasteRows_[0] and
    // the ask row at pasteRows_[1], which setAxAllowed relies on.
    for (QWidget* section :
         {findingCopies(), hushing(), beforePasting(), clipboard(), privacy(), general(), updates(), about()})
        column->addWidget(section);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new window::PageScroll(new window::PageTitle(std::nullopt, QStringLiteral("Settings"), std::nullopt), content));
    setObjectName(QStringLiteral("settings"));
    // dressSpinner uses updateSpinner_, which only exists once updates() has run above.
    dressSpinner();
}

// The poll's callback holds a raw `this`, so it has to stop before the page goes.
SettingsPage::~SettingsPage() {
    poll_.cancel();
    knocking_.cancel();
}

QWidget* SettingsPage::findingCopies() {
    Preferences& preferences = preferences_;
    SectionBuilder section(sections_, "Finding copies");
    // Only a choice made here is checked with the desktop; showing the page is none.
    auto* shortcut = Bind::choice<PickerShortcut>(preferences, Settings::shortcut, PickerShortcuts::allCases,
                                                  &PickerShortcuts::text, [this] { checkShortcut(); });
    // The row starts with the free-shortcut note; only a choice made here, through checkShortcut,
    // can switch it to the taken note.
    shortcutRow_ = section.row("Shortcut", QString::fromUtf8(shortcutNote(false)), shortcut);
    pasteRows_.push_back(section.row("Paste where I was", QString::fromUtf8(pasteNote(axAllowed_)),
                                     Bind::toggle(preferences, Settings::pasteDirectly)));
    return section.box();
}

QWidget* SettingsPage::hushing() {
    Preferences& preferences = preferences_;
    SectionBuilder section(sections_, "Hushing");
    section.row(
        "Wipe a hushed secret after",
        QStringLiteral("Only while it's still on the clipboard. Anything you copied since is left alone."),
        Bind::choice<std::int64_t>(preferences, Settings::clearAfter, Choices::wipeDelays, &Choices::wipeLabel));
    section.row("Ask for your password before a peek or a paste", QStringLiteral("The password you log in with."),
                Bind::toggle(preferences, Settings::askToShow));
    section.row("Keep hushed keys on this computer",
                QStringLiteral("This desktop shares no clipboard with other devices, so this changes nothing here."),
                Bind::toggle(preferences, Settings::thisMacOnly));
    section.row("Wipe right after the first paste",
                QStringLiteral("Instead of waiting out the timer. You can also choose this for one key at a time."),
                Bind::toggle(preferences, Settings::pasteOnce));
    section.row("Offer a copy without the keys",
                QStringLiteral("When a key sits inside a log, a config or a command, the corner card can copy the "
                               "rest with the key swapped for a placeholder."),
                Bind::toggle(preferences, Settings::offerCleanCopy));
    section.row("Nudge me about old keys",
                QStringLiteral("Mulvo remembers a fingerprint of each key, never the key, and points out ones still "
                               "in use after this long."),
                Bind::choice<std::int64_t>(preferences, Settings::oldKeyDays, Choices::oldKeyAges, &Choices::ageLabel));
    section.row("Corner card",
                QStringLiteral("A small note in the corner when something is hushed, with its countdown."),
                Bind::toggle(preferences, Settings::showCard));
    return section.box();
}

QWidget* SettingsPage::beforePasting() {
    Preferences& preferences = preferences_;
    SectionBuilder section(sections_, "Before pasting");
    pasteRows_.push_back(section.row("Ask before a key goes into these apps", QString::fromUtf8(askNote(axAllowed_)),
                                     Bind::toggle(preferences, Settings::askBeforePasting)));
    // An element of the card, not a row: no title, and its own hairline.
    carefulBox_ = new QWidget;
    auto* column = new QVBoxLayout(carefulBox_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    carefulDivider_ = new kit::Divider2;
    carefulApps_ = new CarefulAppsList(preferences_);
    column->addWidget(carefulDivider_);
    column->addWidget(padded(carefulApps_, editorPadding, editorPadding));
    section.add(carefulBox_);
    // follow fires only on later changes, so the call below sets the editor's visibility from the
    // stored value once.
    Bind::follow(preferences, Settings::askBeforePasting, this, [this] { followAskBeforePasting(); });
    followAskBeforePasting();
    return section.box();
}

QWidget* SettingsPage::clipboard() {
    Preferences& preferences = preferences_;
    SectionBuilder section(sections_, "Clipboard");
    // Copies now past their time leave at once, not at the next hourly pass.
    Watcher& watcher = watcher_;
    const auto expire = [&watcher] { watcher.expire(); };
    section.row("Remember copies for", std::nullopt,
                Bind::choice<Keep>(preferences, Settings::keep, Choices::keepCopies, &Choices::keepLabel, expire));
    section.row(
        "Remember hushed secrets for", QStringLiteral("Pinned copies stay until you unpin them."),
        Bind::choice<Keep>(preferences, Settings::keepSecrets, Choices::keepSecrets, &Choices::keepLabel, expire));
    showInFiles_ = smallPill("Show in Files", Kind::secondary);
    // Shows the clip log's file through the desktop's file viewer.
    connect(showInFiles_, &QAbstractButton::clicked, this,
            [this] { Opening::showInFiles(services_.files, log_.url(), ui_); });
    section.row("Where they live",
                QStringLiteral("One file on this computer, locked with AES-256. Its key sits in your login keyring."),
                showInFiles_);
    return section.box();
}

QWidget* SettingsPage::privacy() {
    SectionBuilder section(sections_, "Privacy");
    // X11 has no way to do it: the switch shows off and takes no click, and
    // the stored choice stays for a desktop that can.
    auto* sharing = new kit::PillSwitch(false);
    sharing->setEnabled(false);
    section.row("Invisible to screen sharing",
                QStringLiteral("Not available on this desktop: X11 can't keep windows out of screen captures."),
                sharing);
    knock_ = smallPill("Knock on the door", Kind::secondary);
    connect(knock_, &QAbstractButton::clicked, this, [this] { knockOnTheDoor(); });
    // The title says whether the network seal is on in this copy of Mulvo; the button tests it
    // either way.
    section.row(services_.sealed ? "No way online" : "The network seal is off in this copy",
                QStringLiteral("Mulvo locks its own door to the network the moment it opens, and the system keeps it "
                               "locked."),
                knock_);
    // Under the seal row without a hairline of its own.
    proofBox_ = new QWidget;
    auto* column = new QVBoxLayout(proofBox_);
    column->setContentsMargins(0, 0, 0, proofPadding);
    section.add(proofBox_);
    // The proof box starts hidden with no line; a knock's reply fills it.
    setProof(std::nullopt);
    return section.box();
}

QWidget* SettingsPage::general() {
    SectionBuilder section(sections_, "General");
    loginSwitch_ = new kit::PillSwitch(loginOn_);
    // The switch shows what the desktop holds after the attempt, not what was asked.
    connect(loginSwitch_, &QAbstractButton::clicked, this, [this](bool on) {
        services_.loginItem.set(on);
        setLoginOn(services_.loginItem.isOn());
    });
    section.row("Start with your computer", QStringLiteral("Mulvo waits in the tray."), loginSwitch_);
    UIState& ui = ui_;
    QVariantList options;
    // Appearance lives in UIState, not Preferences, so it is bound both ways here: a selection
    // calls setAppearance, and appearanceChanged moves the selection.
    for (const AppearanceInfo& appearance : appearances) options.push_back(Bind::option(appearance.value));
    auto* appearance = new kit::Segmented(options, Bind::option(ui.appearance()), [](const QVariant& option) {
        const std::string_view title = info(Bind::value<Appearance>(option)).title;
        return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    });
    connect(appearance, &kit::Segmented::selectionChanged, this,
            [&ui](const QVariant& chosen) { ui.setAppearance(Bind::value<Appearance>(chosen)); });
    connect(&ui, &UIState::appearanceChanged, appearance,
            [appearance, &ui] { appearance->setSelection(Bind::option(ui.appearance())); });
    section.row("Appearance", std::nullopt, appearance);
    return section.box();
}

QWidget* SettingsPage::updates() {
    SectionBuilder section(sections_, "Updates");
    updateSpinner_ = new kit::Spinner(14);
    updateButton_ = smallPill("Check now", Kind::secondary);
    connect(updateButton_, &QAbstractButton::clicked, this, [this] { services_.updates.check(); });
    // Title and note start empty; followUpdates fills them from the current phase just below and
    // on each phaseChanged.
    updatesRow_ = section.row(QString(), QString(), sideBySide({updateSpinner_, updateButton_}));
    connect(&services_.updates, &Updates::phaseChanged, this, [this] { followUpdates(); });
    followUpdates();
    return section.box();
}

QWidget* SettingsPage::about() {
    SectionBuilder section(sections_, "About");
    madeWith_ = smallPill("Made with", Kind::secondary);
    help_ = smallPill("Help", Kind::quiet);
    connect(madeWith_, &QAbstractButton::clicked, this, [this] { ui_.setShowCredits(true); });
    connect(help_, &QAbstractButton::clicked, this, [this] { Opening::help(services_.opener, ui_); });
    section.row(qs("Mulvo " + Updates::version()),
                QStringLiteral("Made by Orlimont. Patterns from gitleaks and Nosey Parker."),
                sideBySide({madeWith_, help_}));
    return section.box();
}

// Searches the sections in page order and returns the first row whose title matches exactly, or
// null. The updates row's title follows its status, so it is found by whatever that status says
// now.
kit::SettingRow* SettingsPage::row(const QString& title) const {
    for (const Section& section : sections_)
        for (kit::SettingRow* row : section.rows)
            if (row->title()->text() == title) return row;
    return nullptr;
}

// Returns early when nothing changed; otherwise rewrites the paste note at pasteRows_[0] and the
// ask note at pasteRows_[1].
void SettingsPage::setAxAllowed(bool allowed) {
    if (allowed == axAllowed_) return;
    axAllowed_ = allowed;
    pasteRows_[0]->note()->setText(QString::fromUtf8(pasteNote(allowed)));
    pasteRows_[1]->note()->setText(QString::fromUtf8(askNote(allowed)));
}

void SettingsPage::setLoginOn(bool on) {
    loginOn_ = on;
    loginSwitch_->setChecked(on);
}

// The stored shortcut has already changed; a failed registration marks it as taken by another app.
void SettingsPage::checkShortcut() { setShortcutTaken(!services_.hotkey.registerShortcut(preferences_.shortcut())); }

void SettingsPage::knockOnTheDoor() {
    knocking_.cancel(); // a later press replaces the sentence
    // The reply may arrive after the page is gone; the QPointer turns null then and the sentence
    // is dropped.
    QPointer<SettingsPage> self(this);
    knocking_ = Seal::tryToConnect(
        services_.post,
        [self](std::string sentence) {
            if (self) self->setProof(std::move(sentence));
        },
        services_.knockTarget);
}

void SettingsPage::setShortcutTaken(bool taken) {
    shortcutTaken_ = taken;
    shortcutRow_->note()->setText(QString::fromUtf8(shortcutNote(taken)));
}

// Replaces the proof line rather than editing it: the old label is deleted (deleting null does
// nothing) and the box is hidden when there is no proof.
void SettingsPage::setProof(std::optional<std::string> proof) {
    proof_ = std::move(proof);
    delete proofLine_;
    proofLine_ = nullptr;
    proofBox_->setVisible(proof_.has_value());
    if (!proof_) return;
    // A sentence beginning "Refused" means the seal held and is drawn in Theme::good; anything
    // else is drawn in Theme::danger.
    const bool refused = proof_->starts_with("Refused");
    auto* line = new kit::InkLabel(qs(*proof_), kit::Font::mono(12), refused ? &Theme::good : &Theme::danger);
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    proofBox_->layout()->addWidget(line);
    line->show();
    proofLine_ = line;
}

// The careful apps list, with its hairline, shows only while asking before pasting is on.
void SettingsPage::followAskBeforePasting() { carefulBox_->setVisible(preferences_.askBeforePasting()); }

// The spinner shows only in the Downloading phase. When an update is available the button turns
// primary and reads "Restart and update"; canCheck decides whether it takes clicks at all.
void SettingsPage::followUpdates() {
    const Updates& updates = services_.updates;
    updatesRow_->title()->setText(qs(updates.statusTitle()));
    updatesRow_->note()->setText(qs(updates.statusNote()));
    updateSpinner_->setVisible(std::holds_alternative<Updates::Downloading>(updates.phase()));
    const bool install = updates.available();
    updateButton_->setText(install ? QStringLiteral("Restart and update") : QStringLiteral("Check now"));
    updateButton_->setPillStyle(kit::PillButtonStyle::pill(install ? Kind::primary : Kind::secondary, true));
    updateButton_->setEnabled(updates.canCheck());
    // Its text changes width, so the row has to lay it out again.
    updateButton_->updateGeometry();
}

// Permission and the login item may have changed while the page was hidden, so both are read
// again. The old poll is cancelled first so two shows in a row never leave two polls running.
void SettingsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setAxAllowed(services_.paster.allowed());
    setLoginOn(services_.loginItem.isOn());
    poll_.cancel();
    poll_ = services_.scheduler.every(pollInterval, [this] { setAxAllowed(services_.paster.allowed()); });
}

// No polling while hidden; the next show restarts it.
void SettingsPage::hideEvent(QHideEvent* event) {
    poll_.cancel();
    QWidget::hideEvent(event);
}

// The spinner takes its colour from the theme's ink2, so a palette change colours it again.
void SettingsPage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) dressSpinner();
    QWidget::changeEvent(event);
}

void SettingsPage::dressSpinner() { kit::setForeground(*updateSpinner_, kit::theme(this).ink2()); }

} // namespace mulvo::settings
