#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/linux/DesktopEntries.h"

class QLabel;
class QListWidget;
class QLineEdit;

namespace mulvo::kit {
class PaperField;
class PillButton;
} // namespace mulvo::kit

namespace mulvo::settings {

// Chooses an installed application, as the desktop's own app choosers do: the
// apps of the desktop entries by name and icon (none that the menus hide; a
// blank tile for one without an icon, so the names line up), a
// search field that filters them, and a way to pick a desktop file kept
// elsewhere. Typing goes to the search, Up and Down move through the list,
// Return adds, Escape closes. An app that cannot be added stays unadded, and
// the chooser says why under the list.
class AppChooser final : public QDialog {
public:
    static constexpr const char* title = "Add an app";
    static constexpr const char* searchPrompt = "Search apps";
    static constexpr const char* otherTitle = "Other file\u2026";
    static constexpr const char* cancelTitle = "Cancel";

    // Adds the app of an entry; answers why it could not, or nothing when it did.
    using Add = std::function<std::optional<std::string>(const DesktopEntry& entry)>;

    // `entries` outlives the chooser. `acceptTitle` names what adding does.
    AppChooser(DesktopEntries& entries, Add add, const QString& acceptTitle, QWidget* parent = nullptr);

    // The apps offered, in order: the entries the menus show, by name as the
    // user's locale sorts names (case aside), with settings dialogs last and
    // left out where their program has a main entry ("Xfce Terminal Settings"
    // beside "Xfce Terminal").
    static std::vector<DesktopEntry> offered(const std::vector<DesktopEntry>& all);
    // Where "Other file…" opens: the first data folder that holds entries.
    static std::filesystem::path otherFolder();

    QLineEdit& searchField() const;
    QListWidget& list() const { return *list_; }
    // Why the last app chosen was not added; empty when none failed.
    QString message() const;

    // Adds the app selected in the list, and closes when it was added.
    void addSelected();
    // Adds the app of a desktop file from anywhere, and closes when it was added.
    void addFile(const std::filesystem::path& file);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill();
    void filter(const QString& query);
    void chooseFile();
    void added(const DesktopEntry& entry);

    DesktopEntries& entries_;
    Add add_;
    // The apps listed, by name; a row's data is its index here.
    std::vector<DesktopEntry> apps_;
    kit::PaperField* search_;
    QListWidget* list_;
    QLabel* message_;
    kit::PillButton* accept_;
};

} // namespace mulvo::settings
