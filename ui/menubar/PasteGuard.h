#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QRect>

#include "platform/AppIdentity.h"
#include "platform/Clock.h"
#include "platform/KeyTap.h"
#include "ui/menubar/GuardModel.h"

namespace mulvo {

class ColorScheme;
class KeyPanel;
class Paster;
class PointerWatch;
class Preferences;
class UIState;
class Watcher;
class Workspace;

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
    // From an answer to the replayed paste: the prompt is gone by then.
    static constexpr Seconds replayDelay{0.08};
    // The prompt's lower edge, as a share of the screen's height from its top.
    static constexpr double promptBottom = 0.36;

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
        // Where the prompt says what it says and follows the desktop's palette.
        UIState& ui;
        ColorScheme& scheme;
        PointerWatch& pointer;
        // Which window has the keyboard now.
        Workspace& workspace;
    };

    // A screen, in the desktop's coordinates.
    struct ScreenArea {
        QRect frame;
        QRect available;
    };

    // Takes over the paster's own-paste hook. All services outlive the guard.
    explicit PasteGuard(Services services, QObject* parent = nullptr);
    ~PasteGuard() override;
    PasteGuard(const PasteGuard&) = delete;
    PasteGuard& operator=(const PasteGuard&) = delete;

    // The decision for a Ctrl+V (or Ctrl+Shift+V) into `frontmost`.
    static Answer decide(const Snapshot& snapshot, const std::optional<AppIdentity>& frontmost, bool ownPaste);

    // Starts the key tap; while the display takes no synthesised keys, tries
    // again every retryInterval. Does nothing once started or off.
    void start();
    bool started() const { return started_; }
    // The next caught paste within ownPasteWindow is the program's own: it
    // passes untouched and unreported.
    void ownPaste();

    // A held paste: fills the prompt, places it on the screen under the
    // pointer and shows it with the keys; a prompt already up is refilled,
    // moved and raised.
    void ask(Question question);
    // The last question asked, and how many there were.
    const std::optional<Question>& lastQuestion() const { return lastQuestion_; }
    int questions() const { return questions_; }

    // The three answers to the prompt.
    // Hides the prompt; the held paste stays swallowed.
    void cancel();
    // Hides the prompt and replays the held keys.
    void pasteAnyway();
    // Takes the app off the careful list, says so, and pastes.
    void trust();

    // The prompt and its model; the panel is null until the first question.
    const GuardModel& model() const { return model_; }
    KeyPanel* prompt() const { return panel_.get(); }

    // Where the prompt's top-left corner goes: centred across the screen the
    // pointer is on (else the primary one), its lower edge at promptBottom of
    // that screen's available height, and moved in where that leaves it off
    // the screen. Absent without screens.
    static std::optional<QPoint> promptOrigin(const std::vector<ScreenArea>& screens, std::size_t primary,
                                              QPoint pointer);
    // Every careful-list entry that names `app`: its stored id, its own ids,
    // or the id of the known row it is.
    static void removeApp(std::vector<std::string>& careful, const AppIdentity& app);

    Snapshot snapshot() const;

Q_SIGNALS:
    // A paste of a hushed secret went through and the watcher was told.
    void reported();

private:
    // Reads what the decision needs and hands it to the tap's thread.
    void publish();
    void make();
    void place();
    // The replay, once the prompt is gone; only into the window the held
    // paste was aimed at.
    void replay(const Question& held, const std::string& appName);
    // On the tap's thread: true holds the keys.
    bool decideTapped(const TappedPaste& paste);
    bool takeOwnPaste();

    Watcher& watcher_;
    Preferences& preferences_;
    KeyTap& tap_;
    Paster& paster_;
    Clock& clock_;
    Scheduler& scheduler_;
    UIState& ui_;
    ColorScheme& scheme_;
    PointerWatch& pointer_;
    Workspace& workspace_;
    TimerHandle retry_;
    TimerHandle replay_;
    GuardModel model_;
    std::unique_ptr<KeyPanel> panel_;
    bool started_ = false;
    mutable std::mutex snapshotMutex_;
    Snapshot snapshot_;
    // Until when a caught paste is the program's own, in monotonic ticks; 0 for none.
    std::atomic<std::int64_t> ownPasteUntil_{0};
    std::optional<Question> lastQuestion_;
    int questions_ = 0;
};

} // namespace mulvo
