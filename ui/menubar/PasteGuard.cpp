#include "ui/menubar/PasteGuard.h"

#include "app/Paster.h"
#include "watch/CarefulApps.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo {
namespace {

PasteGuard* sharedGuard = nullptr;

} // namespace

PasteGuard::PasteGuard(Services services, QObject* parent)
    : QObject(parent),
      watcher_(services.watcher),
      preferences_(services.preferences),
      tap_(services.tap),
      paster_(services.paster),
      clock_(services.clock),
      scheduler_(services.scheduler) {
    sharedGuard = this;
    paster_.ownPasteHook = [this] { ownPaste(); };
    connect(&watcher_, &Watcher::hiddenChanged, this, &PasteGuard::publish);
    connect(&watcher_, &Watcher::revisionChanged, this, &PasteGuard::publish);
    connect(&preferences_, &Preferences::askBeforePastingChanged, this, &PasteGuard::publish);
    connect(&preferences_, &Preferences::carefulAppsChanged, this, &PasteGuard::publish);
    publish();
}

PasteGuard::~PasteGuard() {
    // No decision may run on a guard that is going.
    tap_.stop();
    retry_.cancel();
    paster_.ownPasteHook = nullptr;
    if (sharedGuard == this) sharedGuard = nullptr;
}

PasteGuard* PasteGuard::shared() { return sharedGuard; }

PasteGuard::Answer PasteGuard::decide(const Snapshot& snapshot, const std::optional<AppIdentity>& frontmost,
                                      bool ownPaste) {
    if (ownPaste || !snapshot.hushed) return Answer::pass;
    // An app that goes by no id at all is never held: CarefulApps names none.
    if (snapshot.askBeforePasting && frontmost && CarefulApps::contains(snapshot.carefulApps, *frontmost))
        return Answer::ask;
    return Answer::passAndReport;
}

void PasteGuard::start() {
    if (started_) return;
    if (!paster_.allowed()) {
        if (!retry_.pending())
            retry_ = scheduler_.every(retryInterval, [this] {
                if (paster_.allowed()) start();
            });
        return;
    }
    retry_.cancel();
    // A tap that cannot start has said so; the guard stays off for the run.
    started_ = true;
    if (!tap_.start([this](const TappedPaste& paste) { return decideTapped(paste); })) return;
    publish();
}

void PasteGuard::ownPaste() {
    const auto until = clock_.monotonic() + ownPasteWindow;
    ownPasteUntil_ = until.time_since_epoch().count();
}

bool PasteGuard::takeOwnPaste() {
    const std::int64_t until = ownPasteUntil_.exchange(0);
    return until != 0 && clock_.monotonic().time_since_epoch().count() <= until;
}

void PasteGuard::ask(Question question) {
    lastQuestion_ = std::move(question);
    ++questions_;
}

PasteGuard::Snapshot PasteGuard::snapshot() const {
    const std::lock_guard lock(snapshotMutex_);
    return snapshot_;
}

void PasteGuard::publish() {
    Snapshot next;
    next.hushed = watcher_.hushedOnClipboard();
    if (next.hushed) next.kind = watcher_.hidden()->kind;
    next.askBeforePasting = preferences_.askBeforePasting();
    next.carefulApps = preferences_.carefulApps();
    {
        const std::lock_guard lock(snapshotMutex_);
        snapshot_ = next;
    }
    tap_.setGuarding(next.hushed);
}

bool PasteGuard::decideTapped(const TappedPaste& paste) {
    const bool own = takeOwnPaste();
    Snapshot now = snapshot();
    // Another program's copy since the notice: the hushed copy is gone.
    now.hushed = now.hushed && paste.ownsClipboard;
    const std::optional<AppIdentity> frontmost =
        paste.app ? std::optional<AppIdentity>(paste.app->identity) : std::nullopt;
    switch (decide(now, frontmost, own)) {
    case Answer::pass: return false;
    case Answer::passAndReport:
        QMetaObject::invokeMethod(
            this,
            [this] {
                watcher_.pasted();
                Q_EMIT reported();
            },
            Qt::QueuedConnection);
        return false;
    case Answer::ask:
        QMetaObject::invokeMethod(
            this, [this, question = Question{now.kind, paste.app, paste.window, paste.shift}] { ask(question); },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}

} // namespace mulvo
