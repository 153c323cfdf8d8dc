#pragma once
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/Clock.h"
#include "ui/settings/SettingsServices.h"

class QLabel;

namespace mulvo {
class ClipLog;
class Preferences;
class UIState;
class Watcher;
} // namespace mulvo

namespace mulvo::kit {
class Card;
class GroupLabel;
class InkLabel;
class PillButton;
class PillSwitch;
class SettingRow;
class Spinner;
} // namespace mulvo::kit

namespace mulvo::settings {

class CarefulAppsList;

// The Settings page: eight captioned cards of rows under the title, every
// control bound both ways to its setting, and the live lines of the paste
// keys, the network seal, the login item and updates. Made anew each time the
// page is shown, so its own state (the door test's sentence, a refused
// shortcut) goes with it.
class SettingsPage final : public QWidget {
public:
    static constexpr Seconds pollInterval{1.5};

    struct Section {
        kit::GroupLabel* caption;
        kit::Card* card;
        std::vector<kit::SettingRow*> rows;
    };

    // `watcher` expires copies at once when a keep gets shorter; `log` says
    // where the history lives. They and the services outlive the page.
    SettingsPage(Preferences& preferences, UIState& ui, Watcher& watcher, const ClipLog& log, Services services,
                 QWidget* parent = nullptr);
    ~SettingsPage() override;

    // The page's own state.
    bool axAllowed() const { return axAllowed_; }
    bool loginOn() const { return loginOn_; }
    bool shortcutTaken() const { return shortcutTaken_; }
    const std::optional<std::string>& proof() const { return proof_; }

    const std::vector<Section>& sections() const { return sections_; }
    // The row whose title reads `title` now; null when none does.
    kit::SettingRow* row(const QString& title) const;
    // The careful-apps editor and the hairline above it.
    CarefulAppsList* carefulApps() const { return carefulApps_; }
    QWidget* carefulDivider() const { return carefulDivider_; }
    // The door test's sentence under the seal row.
    QLabel* proofLine() const { return proofLine_; }
    kit::PillButton* showInFiles() const { return showInFiles_; }
    kit::PillButton* knock() const { return knock_; }
    kit::PillSwitch* loginSwitch() const { return loginSwitch_; }
    kit::Spinner* updateSpinner() const { return updateSpinner_; }
    kit::PillButton* updateButton() const { return updateButton_; }
    kit::PillButton* madeWith() const { return madeWith_; }
    kit::PillButton* help() const { return help_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* findingCopies();
    QWidget* hushing();
    QWidget* beforePasting();
    QWidget* clipboard();
    QWidget* privacy();
    QWidget* general();
    QWidget* updates();
    QWidget* about();

    void setAxAllowed(bool allowed);
    void setLoginOn(bool on);
    // Registers the shortcut chosen; a refusal shows under the row.
    void checkShortcut();
    void knockOnTheDoor();
    void setShortcutTaken(bool taken);
    void setProof(std::optional<std::string> proof);
    void followAskBeforePasting();
    void followUpdates();
    void dressSpinner();

    Preferences& preferences_;
    UIState& ui_;
    Watcher& watcher_;
    const ClipLog& log_;
    Services services_;
    bool axAllowed_;
    bool loginOn_;
    bool shortcutTaken_ = false;
    std::optional<std::string> proof_;

    std::vector<Section> sections_;
    kit::SettingRow* shortcutRow_ = nullptr;
    std::vector<kit::SettingRow*> pasteRows_; // their notes follow axAllowed
    CarefulAppsList* carefulApps_ = nullptr;
    QWidget* carefulDivider_ = nullptr;
    QWidget* carefulBox_ = nullptr;
    QWidget* proofBox_ = nullptr;
    QLabel* proofLine_ = nullptr;
    kit::PillButton* showInFiles_ = nullptr;
    kit::PillButton* knock_ = nullptr;
    kit::PillSwitch* loginSwitch_ = nullptr;
    kit::SettingRow* updatesRow_ = nullptr;
    kit::Spinner* updateSpinner_ = nullptr;
    kit::PillButton* updateButton_ = nullptr;
    kit::PillButton* madeWith_ = nullptr;
    kit::PillButton* help_ = nullptr;
    TimerHandle poll_;
    TimerHandle knocking_;
};

} // namespace mulvo::settings
