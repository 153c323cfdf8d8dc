/*
 * Drives the update framework and maps each callback to a phase that the Settings page shows as a
 * title and a note. The constructor makes and starts the framework. After that, the framework's
 * role calls move `phase_` along, and `setPhase` emits `phaseChanged` only on a real change. A
 * reply to a found update waits in `answer_` until `check` or `install` answers it. Once install
 * has been asked, `installAsked_` makes later found updates answered at once.
 */
#include "app/Updates.h"

#include <limits>
#include <utility>

#include <QThread>
#include <QUrl>

#include "app/Version.h"

namespace mulvo {

namespace {
constexpr char noMessage[] = "Try again in a moment.";
constexpr char restartNote[] = "Mulvo restarts to finish. Your history is kept.";

// The driver's state is the framework's and the views' at once: it changes on
// the main thread only, and says so rather than hopping there.
void onMainThread(const QObject& object) { Q_ASSERT(QThread::currentThread() == object.thread()); }
} // namespace

Updates::Updates(std::string feed, const UpdateFramework::Factory& framework, QObject* parent)
    : QObject(parent),
      feed_(std::move(feed)) {
    // With an empty feed or an empty factory, `updater_` stays null and the phase stays Idle.
    if (feed_.empty() || !framework) return;
    std::unique_ptr<UpdateFramework> updater = framework(*this);
    if (!updater) return;
    // When start fails, the phase becomes Failed and the framework is destroyed at the end of the
    // constructor.
    if (const std::optional<std::string> error = updater->start()) {
        setPhase(Failed{"Updates are off: " + *error});
        return;
    }
    updater_ = std::move(updater);
}

Updates::~Updates() = default;

std::string Updates::version() { return versionText(); }

bool Updates::canCheck() const {
    // A check can begin only with an updater and outside the Checking, Downloading and Installing
    // phases.
    return updater_ && !std::holds_alternative<Checking>(phase_) && !std::holds_alternative<Downloading>(phase_) &&
           !isInstalling();
}

std::string Updates::statusTitle() const {
    struct Title {
        const Updates& self;
        std::string operator()(const Available& a) const { return "Mulvo " + a.version + " is ready"; }
        std::string operator()(const Downloading& d) const {
            // The percentage truncates, so a progress of 0.999 shows as 99%.
            return "Downloading\u2026 " + std::to_string(static_cast<int>(d.progress * 100)) + "%";
        }
        std::string operator()(const Failed&) const { return "The update didn't work"; }
        std::string operator()(const Idle&) const {
            return self.updater_ ? "Updates install automatically" : "Updates are off in this build";
        }
        std::string operator()(const Checking&) const { return "Checking\u2026"; }
        std::string operator()(const UpToDate&) const { return "Mulvo is up to date"; }
        std::string operator()(const Installing&) const { return "Installing\u2026"; }
    };
    return std::visit(Title{*this}, phase_);
}

std::string Updates::statusNote() const {
    if (const auto* failed = std::get_if<Failed>(&phase_)) return failed->message;
    if (available()) return restartNote;
    if (!updater_) return std::string("New versions are published at ") + helpAddress();
    // A feed with no host in its URL is shown whole.
    const QString host = QUrl(QString::fromStdString(feed_)).host();
    return "Mulvo looks for updates once a day on " + (host.isEmpty() ? feed_ : host.toStdString()) + ".";
}

void Updates::check() {
    onMainThread(*this);
    // A waiting update is answered before any new check is asked for.
    if (answer_) return answerInstall();
    if (updater_ && updater_->canCheckForUpdates()) updater_->checkForUpdates();
}

void Updates::install() {
    onMainThread(*this);
    if (answer_) answerInstall();
}

void Updates::answerInstall() {
    // The flag stays set until a failure or dismissal clears it.
    installAsked_ = true;
    // `answer_` is emptied before the reply runs, so that reply cannot be answered twice.
    Reply reply = std::move(*answer_);
    answer_.reset();
    setPhase(Downloading{0});
    reply(UpdateChoice::install);
}

void Updates::setPhase(Phase phase) {
    onMainThread(*this);
    // Downloading compares its progress, so every new fraction emits.
    if (phase == phase_) return;
    phase_ = std::move(phase);
    Q_EMIT phaseChanged();
}

UpdateDriverRoles::Permission Updates::permissionForAutomaticChecks() {
    return {.automaticChecks = true, .sendSystemProfile = false};
}

void Updates::userCheckStarted() { setPhase(Checking{}); }

void Updates::updateFound(std::string displayVersion, UpdateStage stage, Reply reply) {
    answer_ = std::move(reply); // an earlier reply goes unanswered
    // An update already at the installing stage is answered at once.
    if (installAsked_ || stage == UpdateStage::installing) return answerInstall();
    setPhase(Available{std::move(displayVersion)});
}

void Updates::updateNotFound(std::string /*reason*/, Acknowledgement acknowledge) {
    setPhase(UpToDate{});
    acknowledge();
}

void Updates::updaterFailed(std::string message, Acknowledgement acknowledge) {
    installAsked_ = false;
    setPhase(Failed{message.empty() ? noMessage : std::move(message)});
    acknowledge();
}

void Updates::downloadStarted() {
    // A length reported for an earlier download says nothing about this one.
    received_ = 0;
    expected_ = 0;
    setPhase(Downloading{0});
}

void Updates::downloadExpectedLength(std::uint64_t bytes) { expected_ = bytes; }

void Updates::downloadReceived(std::uint64_t bytes) {
    // The count saturates: adding 20 to a total of max - 10 gives max.
    received_ = bytes > std::numeric_limits<std::uint64_t>::max() - received_
                    ? std::numeric_limits<std::uint64_t>::max()
                    : received_ + bytes;
    // A zero expected length shows 0 progress; 150 bytes of an expected 100 clamp to 1.
    double progress = expected_ == 0 ? 0.0 : static_cast<double>(received_) / static_cast<double>(expected_);
    if (progress >= 1.0) progress = 1.0;
    setPhase(Downloading{progress});
}

void Updates::extractionStarted() { setPhase(Installing{}); }

void Updates::readyToInstall(Reply reply) {
    setPhase(Installing{});
    // Ready updates are installed without asking the user.
    reply(UpdateChoice::install);
}

void Updates::installing() { setPhase(Installing{}); }

void Updates::installedAndRelaunched(Acknowledgement acknowledge) { acknowledge(); }

void Updates::dismissed() {
    installAsked_ = false;
    // Dismissal keeps an Available phase that still has a waiting reply, Failed and UpToDate; any
    // other phase, such as Downloading, returns to Idle.
    const bool stays =
        (available() && answer_) || std::holds_alternative<Failed>(phase_) || std::holds_alternative<UpToDate>(phase_);
    if (!stays) setPhase(Idle{});
}

std::optional<std::string> Updates::feedAddress() const {
    // An empty feed returns nothing, leaving the framework's own feed in force.
    if (feed_.empty()) return std::nullopt;
    return feed_;
}

} // namespace mulvo
