/*
 * Holds or passes each Ctrl+V that the key tap catches while a hushed secret is on the clipboard.
 * The main thread rebuilds a snapshot under a mutex whenever the watcher or the preferences
 * change, and decideTapped reads only that snapshot and an atomic deadline. Reports and questions
 * are posted back to the main thread. A held paste is asked about in a panel, and any replay goes
 * only to the window the keys were aimed at.
 */
#include "ui/menubar/PasteGuard.h"

#include <algorithm>
#include <cmath>

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "app/Paster.h"
#include "app/UIState.h"
#include "platform/Workspace.h"
#include "platform/qt/MainThread.h"
#include "ui/kit/ScreenFit.h"
#include "ui/menubar/GuardView.h"
#include "ui/menubar/KeyPanel.h"
#include "watch/CarefulApps.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo {
PasteGuard::PasteGuard(Services services, QObject* parent)
    : QObject(parent),
      watcher_(services.watcher),
      preferences_(services.preferences),
      tap_(services.tap),
      paster_(services.paster),
      clock_(services.clock),
      scheduler_(services.scheduler),
      ui_(services.ui),
      scheme_(services.scheme),
      pointer_(services.pointer),
      workspace_(services.workspace) {
    // Each synthesised paste by the paster marks the next caught paste as the program's own.
    paster_.ownPasteHook = [this] { ownPaste(); };
    connect(&watcher_, &Watcher::hiddenChanged, this, &PasteGuard::publish);
    connect(&watcher_, &Watcher::revisionChanged, this, &PasteGuard::publish);
    connect(&preferences_, &Preferences::askBeforePastingChanged, this, &PasteGuard::publish);
    connect(&preferences_, &Preferences::carefulAppsChanged, this, &PasteGuard::publish);
    // Publishes once here, so the tap never reads the snapshot's default values.
    publish();
}

PasteGuard::~PasteGuard() {
    // No decision may run on a guard that is going.
    tap_.stop();
    retry_.cancel();
    replay_.cancel();
    paster_.ownPasteHook = nullptr;
}

PasteGuard::Answer PasteGuard::decide(const Snapshot& snapshot, const std::optional<AppIdentity>& frontmost,
                                      bool ownPaste) {
    // The program's own paste passes unreported even when a secret is hushed.
    if (ownPaste || !snapshot.hushed) return Answer::pass;
    // An app that goes by no id at all is never held: CarefulApps names none.
    if (snapshot.askBeforePasting && frontmost && CarefulApps::contains(snapshot.carefulApps, *frontmost))
        return Answer::ask;
    return Answer::passAndReport;
}

void PasteGuard::start() {
    if (started_) return;
    // While synthesised keys are refused, a single repeating timer keeps retrying; the pending
    // check stops repeated calls from stacking timers.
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
    // Exchanging with 0 uses up the mark, so one ownPaste() lets exactly one caught paste through,
    // even when that paste comes late and is judged not its own.
    const std::int64_t until = ownPasteUntil_.exchange(0);
    return until != 0 && clock_.monotonic().time_since_epoch().count() <= until;
}

void PasteGuard::ask(Question question) {
    model_.fill(question.kind, question.app);
    lastQuestion_ = std::move(question);
    ++questions_;
    // The panel is made once and reused for every later question.
    if (!panel_) make();
    // Window sharing has no X11 form: nothing keeps a window out of a capture.
    place();
    panel_->present();
}

void PasteGuard::make() {
    panel_ = std::make_unique<KeyPanel>(pointer_, KeyPanel::guardTitle, GuardView::size);
    panel_->setLevel(FloatingPanel::Level::modalPanel);
    // Each answer holds the guard weakly.
    const QPointer<PasteGuard> self(this);
    GuardView::Answers answers{
        [self] {
            if (self) self->cancel();
        },
        [self] {
            if (self) self->pasteAnyway();
        },
        [self] {
            if (self) self->trust();
        },
    };
    auto* root = new GuardRoot(ui_, scheme_, model_, std::move(answers));
    panel_->setContent(root);
    panel_->setKeyWidget(&root->view());
    // A press outside let go of the keys and left the prompt up; a press on it
    // takes them again.
    connect(&root->view(), &GuardView::touched, panel_.get(), &KeyPanel::takeKeys);
}

std::optional<QPoint> PasteGuard::promptOrigin(const std::vector<ScreenArea>& screens, std::size_t primary,
                                               QPoint pointer) {
    // With an available area at top 0 and 1080 high, the lower edge is 0 + lround(0.36 × 1080) =
    // 389.
    if (screens.empty()) return std::nullopt;
    const auto under = std::find_if(screens.begin(), screens.end(),
                                    [&](const ScreenArea& screen) { return screen.frame.contains(pointer); });
    // An out-of-range primary index is clamped to the last screen.
    const QRect area = (under != screens.end() ? *under : screens[std::min(primary, screens.size() - 1)]).available;
    const int bottom = area.top() + static_cast<int>(std::lround(promptBottom * area.height()));
    const QRect wanted(
        QPoint(area.left() + area.width() / 2 - GuardView::size.width() / 2, bottom - GuardView::size.height()),
        GuardView::size);
    // On a short screen 36 % of its height is less than the prompt's.
    return kit::ScreenFit::fit(wanted, area, kit::ScreenFit::panelMargins, GuardView::size).topLeft();
}

void PasteGuard::place() {
    std::vector<ScreenArea> screens;
    std::size_t primary = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen == QGuiApplication::primaryScreen()) primary = screens.size();
        screens.push_back({screen->geometry(), screen->availableGeometry()});
    }
    // Without screens the panel keeps its previous position.
    if (const auto origin = promptOrigin(screens, primary, QCursor::pos())) panel_->move(*origin);
}

void PasteGuard::cancel() {
    if (panel_) panel_->hide();
}

void PasteGuard::pasteAnyway() {
    if (panel_) panel_->hide();
    if (!lastQuestion_) return;
    // Only one replay is pending at a time, so a second answer does not paste twice.
    replay_.cancel();
    replay_ = scheduler_.after(replayDelay,
                               [self = QPointer<PasteGuard>(this), held = *lastQuestion_, name = model_.appName()] {
                                   if (self) self->replay(held, name);
                               });
}

void PasteGuard::replay(const Question& held, const std::string& appName) {
    // Sent anywhere else, a secret let through for one app would land in
    // another, unasked.
    if (held.window == 0 || workspace_.activeWindow() != held.window ||
        !paster_.pressCommandV(held.window, held.shift)) {
        ui_.say("Not pasted: " + appName + " isn't in front any more.");
        return;
    }
    watcher_.pasted();
}

void PasteGuard::removeApp(std::vector<std::string>& careful, const AppIdentity& app) {
    const std::string stored = CarefulApps::storedID(app);
    std::erase_if(careful, [&](const std::string& id) {
        // An empty stored id matches nothing, so blank entries are not erased on its account.
        return (!stored.empty() && id == stored) || CarefulApps::contains({id}, app);
    });
}

void PasteGuard::trust() {
    if (lastQuestion_ && lastQuestion_->app) {
        const AppIdentity app = lastQuestion_->app->identity;
        // The list is edited through the preferences, whose change signal republishes the
        // snapshot.
        preferences_.editCarefulApps([&](std::vector<std::string>& careful) { removeApp(careful, app); });
    }
    ui_.say(model_.appName() + " won't ask again. Change that in Settings.");
    pasteAnyway();
}

PasteGuard::Snapshot PasteGuard::snapshot() const {
    // The tap's thread reads here while publish() writes.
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
    // The tap is told whether any paste needs deciding at all.
    tap_.setGuarding(next.hushed);
}

bool PasteGuard::decideTapped(const TappedPaste& paste) {
    // The mark is taken before anything else, so every caught paste uses it up.
    const bool own = takeOwnPaste();
    Snapshot now = snapshot();
    // Another program's copy since the notice: the hushed copy is gone.
    now.hushed = now.hushed && paste.ownsClipboard;
    const std::optional<AppIdentity> frontmost =
        paste.app ? std::optional<AppIdentity>(paste.app->identity) : std::nullopt;
    switch (decide(now, frontmost, own)) {
    case Answer::pass: return false;
    case Answer::passAndReport:
        postTo(*this, [this] {
            watcher_.pasted();
            Q_EMIT reported();
        });
        return false;
    case Answer::ask:
        postTo(*this, [this, question = Question{now.kind, paste.app, paste.window, paste.shift}] { ask(question); });
        // Returning true swallows the keys until the question is answered.
        return true;
    }
    return false;
}

} // namespace mulvo
