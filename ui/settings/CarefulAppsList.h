#pragma once
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "platform/linux/DesktopEntries.h"

class QAbstractButton;

namespace mulvo {
class Preferences;
}

namespace mulvo::settings {

class FlowRow;

// The editor of the careful apps: a chip per app that can be on the list (the
// known careful apps installed here, then every other app on the list), each
// turning its app on or off, and "Add an app…", which adds an app chosen in
// the app chooser. It keeps no state: the chips are remade from the settings
// at each change of the list.
class CarefulAppsList final : public QWidget {
public:
    static constexpr const char* addTitle = "Add an app\u2026";
    static constexpr const char* dialogAccept = "Ask before pasting here";

    // `preferences` outlive the editor.
    explicit CarefulAppsList(Preferences& preferences, QWidget* parent = nullptr);

    // The chips shown, in order: each checked while its app is on the list.
    const std::vector<QAbstractButton*>& chips() const { return chips_; }
    QAbstractButton* addButton() const { return add_; }

    // Asks for an app in the modal app chooser and adds the one chosen; a
    // cancel changes nothing.
    void addApp();
    // Adds the app of an entry: the id of the known row it names, else the
    // entry's own. Answers why not for an app that is on already.
    std::optional<std::string> add(const DesktopEntry& entry);

private:
    void rebuild();
    // On when off, off (every id naming the row) when on.
    void toggleKnown(std::size_t row);
    void remove(const std::string& id);
    std::string name(const std::string& id);
    bool installed(std::size_t row);

    Preferences& preferences_;
    DesktopEntries entries_;
    FlowRow* flow_;
    QAbstractButton* add_;
    std::vector<QAbstractButton*> chips_;
};

} // namespace mulvo::settings
