#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>

#include "platform/Clock.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "store/Clip.h"
#include "watch/ChangeLedger.h"
#include "watch/HiddenNotice.h"

namespace mulvo {

// Its header holds a raw string that moc cannot read.
struct PboardEvent;
class ClipLog;
class KeyBook;
class Preferences;
class SecretScanner;

// Notices every new copy on the clipboard, records it in the history, and
// hushes and wipes the secrets among them. Everything runs on the main thread.
//
// Every change count the watcher produces itself (rewrites, write-backs, copies
// without keys, wipes) is remembered and never taken for a copy; the poll looks
// at each change count once.
class Watcher final : public QObject {
    Q_OBJECT

public:
    // The text of a clip is cut to this many characters.
    static constexpr std::size_t maxTextCharacters = 1000000;

    static constexpr Seconds pollInterval{0.1};
    static constexpr Seconds pollTolerance{0.03};
    // A program may take the clipboard hundreds of times a second, and only
    // the newest copy matters: the first change told of is read at once, the
    // ones after it at most once per this gap.
    static constexpr Seconds floodGap{0.05};
    static constexpr Seconds expiryInterval{3600};
    static constexpr Seconds saveDelay{0.4};
    static constexpr Seconds wipeAfterPasteDelay{0.6};
    // The wipe after the app in front read a hushed copy.
    static constexpr Seconds wipeAfterReadDelay{0.4};
    static constexpr std::int64_t keepLongerSeconds = 300;

    struct Services {
        Pasteboard& pasteboard;
        Workspace& workspace;
        Clock& clock;
        Scheduler& scheduler;
    };

    // Takes in the clipboard's current change count, so that what is on the
    // clipboard when the program starts is never recorded. Without a scanner
    // no text is scanned; without a key book no fingerprint is taken.
    Watcher(Services services, ClipLog& log, Preferences& preferences, const SecretScanner* scanner = nullptr,
            KeyBook* keys = nullptr, QObject* parent = nullptr);
    ~Watcher() override;

    // Starts following the clipboard (polling only one that does not tell of
    // its changes) and the hourly expiry; a second call does nothing.
    void start();
    // Looks at the clipboard on the loop's next turn, as after a change the
    // clipboard told of: for a copy written past the watcher by this process,
    // which the clipboard tells nobody of.
    void lookAgain() { pollAfterChange(); }
    // Removes expired clips from the history now.
    void expire();
    // The one signal that the history changed: raises the revision and saves
    // the history once, a short while after the first change of a burst.
    void changed();

    // Reads the clipboard's contents into a new clip dated `now`; absent when
    // there is nothing to record. `types` are the types on the clipboard.
    static std::optional<Clip> read(Pasteboard& pasteboard, const std::vector<std::string>& types, Date now);

    std::int64_t revision() const { return revision_; }
    // The rule set it scans with, fixed at creation; null without rules.
    const SecretScanner* scanner() const { return scanner_; }
    const std::optional<HiddenNotice>& hidden() const { return hidden_; }
    // Whether the notice's copy is still what the clipboard holds: the poll
    // drops the notice once it sees the clipboard moved on, and may not have yet.
    bool hushedOnClipboard();

    // Publishes a notice for the clip without touching the clipboard.
    void preview(const Clip& clip, std::int64_t clearsIn);
    // The text of a secret clip with its keys replaced by placeholders, when
    // enough text is left besides them.
    std::optional<std::string> cleanText(const Clip& clip) const;
    // Puts the copy without keys on the clipboard; false when there is none or
    // the clipboard could not be changed.
    bool copyClean(const Clip& clip);
    // Whether the clip is wiped right after its first paste.
    void setOnce(const Uuid& clipID, bool once);
    // A paste went through to an app while the hushed copy was on the clipboard.
    void pasted();
    // "Wipe now": clears the clipboard while it still holds the notice's copy,
    // and drops the notice.
    void clearNow();
    // "Stay 5 min": the notice's clip stays 300 s from now.
    void keepLonger();
    // Writes a clip back to the clipboard and moves it to the top; false,
    // changing nothing, when the clipboard could not be changed.
    bool put(const Clip& clip);

    // Whether the link service hears the clipboard's readers now; without one
    // set, every copy counts as heard.
    void setHearing(std::function<bool()> hearing) { hearing_ = std::move(hearing); }
    // False for a secret recorded in this run while the link service did not
    // hear the readers yet (at start, or while it restarts): that nobody read
    // it is not known.
    bool readersHeard(const Uuid& clipID) const;

    // The writer of a change count as the link service reported it.
    void setWriter(std::int64_t count, AppRef app) { ledger_.setWriter(count, std::move(app)); }

    // Folds in one event of the link service. A write names the source of its
    // copy, also after it was recorded; a read of a secret by another app is
    // recorded on its clip, while a read by the app in front (`frontmostPID`)
    // counts as a paste. Events whose stamp is no longer known are ignored.
    void received(const PboardEvent& event, std::optional<pid_t> frontmostPID);
    // The app behind a process, named by its desktop entry or id, else by the
    // process name, else "An app".
    AppRef app(pid_t pid, const std::string& process);

    // What is known of each change count, for the link events and for inspection.
    const ChangeLedger& ledger() const { return ledger_; }

Q_SIGNALS:
    void revisionChanged();
    // Every change of `hidden()`, the notice dropped included.
    void hiddenChanged();
    // A notice was published: a secret was hushed, written back or previewed.
    // Emitted also when the notice equals the one shown, after `hiddenChanged`.
    void noticePublished(const HiddenNotice& notice);

private:
    // The source app of a copy, with the identity of the running app it was
    // taken from, when it was.
    struct Source {
        std::optional<AppRef> app;
        std::optional<AppIdentity> identity;
    };

    // A bare process working for the app in front: shown under both names,
    // under the app's identifier.
    static AppRef within(const std::string& appName, std::optional<std::string> bundleID, const std::string& process);
    Source identify(pid_t pid, const std::string& process);
    void writerReported(std::int64_t count, const PboardEvent& event);
    void readerReported(std::int64_t count, const PboardEvent& event, std::optional<pid_t> frontmostPID);
    // A read of a copy the poll has not taken in yet: told again once it has.
    void holdEarlyRead(std::int64_t count, const PboardEvent& event, std::optional<pid_t> frontmostPID);
    void replayEarlyReads(std::int64_t count);
    // Whether a read of `flavor` at `count` may have kept the secret: it asked
    // for the data rather than only for what describes the copy.
    bool mayHaveKept(const Source& reader, std::string_view flavor, std::int64_t count) const;

    void poll();
    // Polls for a change the clipboard told of, keeping to `floodGap`.
    void pollAfterChange();
    // Runs `then` once `types` of the copy at `count` are loaded (every type
    // when empty), while that copy is still on the clipboard; never after the
    // watcher is gone.
    void whenLoaded(std::int64_t count, const std::vector<std::string>& types, std::function<void()> then);
    // The rest of the poll, once the copy at `count` has been loaded.
    void take(std::int64_t count);
    Source sourceOf(std::int64_t count);
    bool ignores(const Source& source) const;
    // Scans a text clip; a copy with no secret in it from a password manager,
    // or carrying the concealed marker, becomes a password.
    void classify(Clip& clip, bool passwordLike);
    // Notes a change count the watcher produced itself, holding `clipID` when
    // it wrote a clip of the history.
    void tookOwn(std::int64_t count, std::optional<Uuid> clipID = std::nullopt);

    // Once every type of the copy at `count` has been loaded, conceals it and
    // publishes the clip's notice; nothing when the clipboard changed meanwhile.
    void hush(Clip clip, std::int64_t count);
    struct Concealed {
        std::int64_t count; // where the secret is on the clipboard now
        bool refused;       // the clipboard could not be changed
    };
    // Rewrites the clipboard, at `count`, with the concealed marker.
    Concealed conceal(const Uuid& clipID, std::int64_t count);
    // Publishes the notice of a secret clip on the clipboard at `count` and
    // arms its wipe; `unchanged` when the clipboard refused the hush, `putBack`
    // when the clip came back from the history.
    void startClearTimer(const Clip& clip, std::int64_t count, bool unchanged = false, bool putBack = false);
    // Arms the wipe of the notice's clip (`clearTask_`), in place of the one armed before.
    void schedule(const Uuid& clipID, Seconds after, std::optional<std::int64_t> count);
    // Wipes the clip after `after`, if the clipboard is still at `count`.
    TimerHandle wipeLater(const Uuid& clipID, Seconds after, std::optional<std::int64_t> count);
    void clear(const Uuid& clipID, std::optional<std::int64_t> ifStill);
    bool wipesAfterPaste(const Uuid& clipID) const;
    void mark(const Clip& clip, std::int64_t count);
    void setHidden(std::optional<HiddenNotice> notice);
    void publish(HiddenNotice notice);
    HiddenNotice noticeFor(const Clip& clip, std::optional<std::int64_t> clearsIn, std::optional<std::int64_t> count,
                           bool unchanged = false, bool putBack = false) const;
    Date now() const;

    static const std::vector<std::string> readTypes;
    // A manager reads a new copy within milliseconds, often before the poll
    // has taken it in; a few such reads wait for it.
    static constexpr std::size_t keptEarlyReads = 64;
    struct EarlyRead {
        std::int64_t count;
        std::int32_t pid;
        std::string process;
        std::string flavor;
        std::optional<pid_t> frontmostPID;
    };

    Pasteboard& pasteboard_;
    Workspace& workspace_;
    Clock& clock_;
    Scheduler& scheduler_;
    ClipLog& log_;
    Preferences& preferences_;
    const SecretScanner* scanner_;
    KeyBook* keys_;

    bool started_ = false;
    std::int64_t revision_ = 0;
    std::optional<HiddenNotice> hidden_;
    TimerHandle timer_;
    TimerHandle expiryTimer_;
    TimerHandle changePoll_;
    std::optional<MonotonicTime> lastChangePoll_;
    std::int64_t lastCount_ = 0;
    ChangeLedger ledger_;
    std::vector<EarlyRead> earlyReads_;
    std::function<bool()> hearing_;
    std::vector<Uuid> unheard_;
    TimerHandle clearTask_;
    bool pendingSaves_ = false;
};

} // namespace mulvo
