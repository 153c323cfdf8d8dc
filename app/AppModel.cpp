#include "app/AppModel.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <QPointer>

#include "app/Demo.h"
#include "engine/SecretScanner.h"
#include "platform/Defaults.h"
#include "platform/LogSink.h"
#include "platform/linux/Resources.h"
#include "store/ClipLog.h"
#include "store/HistoryKey.h"
#include "store/KeyBook.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

extern char** environ;

namespace mulvo {

namespace {

// $HOME, else the password database's entry for the user.
std::filesystem::path homeFolder(const AppModel::Environment& environment) {
    if (auto home = environment.find("HOME"); home != environment.end() && !home->second.empty()) return home->second;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

} // namespace

AppModel::Places AppModel::Places::standard() {
    const std::filesystem::path program = Resources::programFolder();
    return {Resources::sharedFolder(), program.empty() ? program : program / "mulvo-check", Storage::standardFolder()};
}

AppModel::Environment AppModel::processEnvironment() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        const std::size_t equals = text.find('=');
        if (equals != std::string_view::npos)
            environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
    }
    return environment;
}

AppModel::AppModel(const Desktop& desktop, Places places, Environment environment, QObject* parent)
    : QObject(parent),
      places_(std::move(places)),
      pasteboard_(desktop.pasteboard),
      clock_(desktop.clock),
      environment_(std::move(environment)),
      ui_(std::make_unique<UIState>(desktop.standard, desktop.scheduler)),
      demo_(environment_.contains("MULVO_DEMO")),
      storage_(places_.storage),
      gate_(desktop.ownerAuth, desktop.clock) {
    loadRules();
    const std::filesystem::path home = homeFolder(environment_);
    historyScanner_ = std::make_unique<HistoryScanner>(
        home, HistoryScanner::Environment(environment_.begin(), environment_.end()), detector());
    shellHooks_ = std::make_unique<ShellHooks>(home, places_.checker.string(),
                                               ShellHooks::Environment(environment_.begin(), environment_.end()),
                                               storage_.shellBackups());
    openStores(desktop);
    watcher_ = std::make_unique<Watcher>(
        Watcher::Services{desktop.pasteboard, desktop.workspace, desktop.clock, desktop.scheduler}, *log_,
        *preferences_, scanner_.get(), keys_.get());
}

AppModel::~AppModel() = default;

void AppModel::loadRules() {
    try {
        scanner_ = SecretScanner::load(places_.resources / "rules.json");
    } catch (const std::exception&) {
        // Copies are still recorded; no secret is ever found.
        Log::appError("rules.json is missing: secrets won't be found");
    }
}

void AppModel::openStores(const Desktop& desktop) {
    if (!demo_) {
        preferences_ = std::make_unique<Preferences>(desktop.standard);
        const LoadedKey key = HistoryKey::load(desktop.keyStore);
        log_ = std::make_unique<ClipLog>(storage_.folder() / historyFileName, key.key, HistoryKey::policy(key));
        keys_ = std::make_unique<KeyBook>(storage_.folder() / KeyBook::fileName, key.key, HistoryKey::policy(key));
        return;
    }
    desktop.demo.clear();
    preferences_ = std::make_unique<Preferences>(desktop.demo);
    preferences_->setWelcomed(true);
    const auto temp = environment_.find("TMPDIR");
    demoFolder_ = std::make_unique<DemoFolder>(
        temp != environment_.end() && temp->second.starts_with('/') ? temp->second : "/tmp");
    // Without a private folder the stores are pointed where no folder can be
    // made, and keep the demo in memory.
    const std::filesystem::path folder = demoFolder_->path().empty() ? "/dev/null/mulvo-demo" : demoFolder_->path();
    const SealKey key = HistoryKey::random();
    log_ = std::make_unique<ClipLog>(folder / historyFileName, key);
    keys_ = std::make_unique<KeyBook>(folder / KeyBook::fileName, key, StorePolicy::replaceExisting);
    Demo::fill(*log_, *keys_, desktop.clock.now());
}

AppModel::Detector AppModel::detector() const {
    return [scanner = scanner_](const std::string& line) -> std::optional<DetectedSecret> {
        if (!scanner) return std::nullopt;
        std::optional<SecretMatch> found = scanner->firstSecret(line);
        if (!found) return std::nullopt;
        DetectedSecret secret{std::move(found->kind), std::move(found->value)};
        // The rest only for the preview's mask; the finding stays the first one.
        for (SecretMatch& other : scanner->scan(line))
            if (other.value != secret.value && std::ranges::find(secret.others, other.value) == secret.others.end())
                secret.others.push_back(std::move(other.value));
        return secret;
    };
}

void AppModel::ask(const std::string& reason, std::function<void(bool)> passed) {
    QPointer<AppModel> self(this);
    gate_.checkRecent(reason, [self, passed = std::move(passed)](const Gate::Answer& answer) {
        if (!self) return;
        using Outcome = Gate::Answer::Outcome;
        if (answer.outcome == Outcome::unavailable || answer.outcome == Outcome::noAgent) {
            // Why nothing asked, and what to do, stays up long enough to read.
            if (answer.outcome == Outcome::noAgent)
                self->ui_->say(toastNoAgent, UIState::readingTime);
            else
                self->ui_->say(toastUnavailable);
            Log::appError("Couldn't ask for the password: " + answer.why);
        }
        passed(answer.passed());
    });
}

void AppModel::copy(const Clip& clip, std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    if (!clip.isSecret() || !preferences_->askToShow() || ui_->revealed().contains(clip.id)) {
        return done(watcher_->put(clip));
    }
    ask("use your " + clip.secretKind.value_or("secret"),
        [this, clip, done = std::move(done)](bool passed) { done(passed && watcher_->put(clip)); });
}

void AppModel::reveal(const Clip& clip, std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    if (!preferences_->askToShow()) {
        ui_->reveal(clip.id);
        return done(true);
    }
    ask("peek at your " + clip.secretKind.value_or("secret"),
        [this, id = clip.id, done = std::move(done)](bool passed) {
            if (passed) ui_->reveal(id);
            done(passed);
        });
}

void AppModel::togglePin(const Clip& clip) {
    log_->update(clip.id, [](Clip& stored) { stored.pinned = !stored.pinned; });
    watcher_->changed();
}

void AppModel::remove(const Clip& clip) {
    // `clip` may be the history's own record, gone once it is removed.
    const Uuid id = clip.id;
    log_->remove(id);
    ui_->conceal(id);
    watcher_->changed();
}

void AppModel::forgetAll() {
    log_->removeAll(true);
    watcher_->changed();
}

} // namespace mulvo
