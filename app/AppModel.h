#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <QObject>

#include "app/ClipCommands.h"
#include "app/ClipParts.h"
#include "app/Storage.h"
#include "app/System.h"
#include "app/UIState.h"
#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "shellguard/HistoryScanner.h"
#include "shellguard/ShellHooks.h"

namespace mulvo {

class ClipLog;
class DemoFolder;
class KeyBook;
class Pasteboard;
class Preferences;
class SecretScanner;
class Watcher;
struct Clip;

// The application's object graph: settings, history, key book, watcher and UI
// state, built once and kept for the run, and the actions on a clip that
// several surfaces share. Everything runs on the main thread.
class AppModel final : public QObject, public ClipCommands {
    Q_OBJECT

public:
    using Environment = std::map<std::string, std::string, std::less<>>;
    // The kind and value of the first secret in a line, and the values of the others.
    using Detector = HistoryScanner::Detector;

    // Where the model finds and keeps its files.
    struct Places {
        std::filesystem::path resources; // holds rules.json
        std::filesystem::path checker;   // mulvo-check
        std::filesystem::path storage;   // the data folder
        // The installed layout around the running program, and the user's data folder.
        static Places standard();
    };

    static constexpr const char* historyFileName = "history.sealed";
    static constexpr const char* toastUnavailable = "Couldn't ask for your password";
    static constexpr const char* toastNoAgent =
        "No password dialog is running on this desktop: start your desktop's polkit agent.";

    // The process environment as it is now.
    static Environment processEnvironment();

    // `environment` is read here and kept: MULVO_DEMO turns demo mode on,
    // TMPDIR places the demo's files.
    // The desktop's services outlive the model.
    AppModel(const Desktop& desktop, Places places, Environment environment, QObject* parent = nullptr);
    ~AppModel() override;

    UIState& ui() { return *ui_; }
    bool demo() const { return demo_; }
    Preferences& preferences() { return *preferences_; }
    ClipLog& log() { return *log_; }
    KeyBook& keys() { return *keys_; }
    Watcher& watcher() { return *watcher_; }
    // The clipboard itself, for a view that must write to it as another
    // program would, past the watcher.
    Pasteboard& pasteboard() { return pasteboard_; }
    // The wall clock that views read "now" from.
    const Clock& clock() const { return clock_; }
    const Storage& storage() const { return storage_; }
    const Environment& environment() const { return environment_; }
    const std::filesystem::path& checkPath() const { return places_.checker; }
    // The rule set; null when rules.json could not be loaded.
    const SecretScanner* scanner() const { return scanner_.get(); }
    // What the history scanner looks for secrets with; finds nothing without
    // rules. It shares the rule set, so a scan still running on a worker
    // outlives the model safely.
    Detector detector() const;
    // Both made once, for the user's home and the environment the model was given.
    const HistoryScanner& historyScanner() const { return *historyScanner_; }
    const ShellHooks& shellHooks() const { return *shellHooks_; }
    // The parts a view of clips works with, for the composition root to hand out.
    ClipParts clipParts() { return {*this, *log_, *watcher_, *preferences_, *ui_, clock_}; }

    void copy(const Clip& clip, std::function<void(bool)> done = {}) override;
    void reveal(const Clip& clip, std::function<void(bool)> done = {}) override;
    void togglePin(const Clip& clip) override;
    void remove(const Clip& clip) override;
    void forgetAll() override;

private:
    void loadRules();
    void openStores(const Desktop& desktop);
    // Asks the gate; an unavailable gate says so in a toast and the log.
    void ask(const std::string& reason, std::function<void(bool)> passed);

    Places places_;
    Pasteboard& pasteboard_;
    const Clock& clock_;
    Environment environment_;
    std::unique_ptr<UIState> ui_;
    bool demo_;
    std::shared_ptr<const SecretScanner> scanner_;
    Storage storage_;
    std::unique_ptr<HistoryScanner> historyScanner_;
    std::unique_ptr<ShellHooks> shellHooks_;
    Gate gate_;
    // Declared before the stores, so that it is removed after they are gone.
    std::unique_ptr<DemoFolder> demoFolder_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<ClipLog> log_;
    std::unique_ptr<KeyBook> keys_;
    std::unique_ptr<Watcher> watcher_;
};

} // namespace mulvo
