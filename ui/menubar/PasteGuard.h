#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "platform/AppIdentity.h"
#include "platform/Clock.h"
#include "platform/KeyTap.h"

namespace mulvo {

class Paster;
class Preferences;
class Watcher;

// Stands between the keyboard and the active app: a Ctrl+V while a hushed
// secret is on the clipboard is held when the app is a careful one, and asked
// about first; any other paste goes through, and one of a hushed secret is
// reported to the watcher (which may wipe after the first paste).
//
// The key tap decides on its own thread, from a snapshot that the main thread
// publishes at each change of what the decision reads, so a busy main thread
// never holds up the user's keys. Only what follows a decision (the report,
// the question) is queued to the main thread.
class PasteGuard final : public QObject {
    Q_OBJECT

public:
    // A paste the program synthesises passes when it comes this soon after
    // ownPaste(); X11 key events carry no mark of their sender.
    static constexpr std::chrono::milliseconds ownPasteWindow{250};
    // How often start() tries again while the display takes no synthesised keys.
    static constexpr Seconds retryInterval{4};

    // What the decision reads, as the main thread last saw it.
    struct Snapshot {
        // A hushed secret is on the clipboard now.
        bool hushed = false;
        // The notice's kind, for the question.
        std::string kind;
        bool askBeforePasting = true;
        std::vector<std::string> carefulApps;
        bool operator==(const Snapshot&) const = default;
    };

    enum class Answer { pass, passAndReport, ask };

    // One paste held to be asked about.
    struct Question {
        std::string kind;
        std::optional<RunningApp> app;
        // The window the keys went to, and whether Shift was held: a paste
        // allowed after the question replays the same keys there.
        std::uint32_t window = 0;
        bool shift = false;
    };

    struct Services {
        Watcher& watcher;
        Preferences& preferences;
        KeyTap& tap;
        Paster& paster;
        // Monotonic time is read on the tap's thread.
        Clock& clock;
        Scheduler& scheduler;
    };

    // Makes itself shared() and takes over the paster's own-paste hook. All
    // services outlive the guard.
    explicit PasteGuard(Services services, QObject* parent = nullptr);
    ~PasteGuard() override;
    PasteGuard(const PasteGuard&) = delete;
    PasteGuard& operator=(const PasteGuard&) = delete;

    // The guard made last, while it lives.
    static PasteGuard* shared();

    // The decision for a Ctrl+V (or Ctrl+Shift+V) into `frontmost`.
    static Answer decide(const Snapshot& snapshot, const std::optional<AppIdentity>& frontmost, bool ownPaste);

    // Starts the key tap; while the display takes no synthesised keys, tries
    // again every retryInterval. Does nothing once started or off.
    void start();
    bool started() const { return started_; }
    // The next caught paste within ownPasteWindow is the program's own: it
    // passes untouched and unreported.
    void ownPaste();

    // A held paste, to be asked about.
    void ask(Question question);
    // The last question asked, and how many there were.
    const std::optional<Question>& lastQuestion() const { return lastQuestion_; }
    int questions() const { return questions_; }

    Snapshot snapshot() const;

Q_SIGNALS:
    // A paste of a hushed secret went through and the watcher was told.
    void reported();

private:
    // Reads what the decision needs and hands it to the tap's thread.
    void publish();
    // On the tap's thread: true holds the keys.
    bool decideTapped(const TappedPaste& paste);
    bool takeOwnPaste();

    Watcher& watcher_;
    Preferences& preferences_;
    KeyTap& tap_;
    Paster& paster_;
    Clock& clock_;
    Scheduler& scheduler_;
    TimerHandle retry_;
    bool started_ = false;
    mutable std::mutex snapshotMutex_;
    Snapshot snapshot_;
    // Until when a caught paste is the program's own, in monotonic ticks; 0 for none.
    std::atomic<std::int64_t> ownPasteUntil_{0};
    std::optional<Question> lastQuestion_;
    int questions_ = 0;
};

} // namespace mulvo
