/*
 * Conceals a secret copy on the clipboard, publishes the notice that tells of it and wipes it
 * later, all tied to a clipboard change count. hush waits for the copy to load, conceal rewrites
 * it with the concealed marker, and startClearTimer publishes the notice and arms a single wipe in
 * clearTask_. clear empties the clipboard only if it still sits at the given count. hidden_ holds
 * the notice shown, and pasted, clearNow and keepLonger act on it.
 */
#include <QPointer>

#include "store/ClipLog.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo {

namespace {
PasteboardScope scopeFor(bool thisComputerOnly) {
    return thisComputerOnly ? PasteboardScope::currentHostOnly : PasteboardScope::everywhere;
}
} // namespace

Watcher::Concealed Watcher::conceal(const Uuid& clipID, std::int64_t count) {
    std::vector<PasteboardItem> items = pasteboard_.items();
    // An empty clipboard is left as it is and is not reported as refused.
    if (items.empty()) return {count, false};
    items.front().set(Marker::concealed, {});
    const std::optional<std::int64_t> written = pasteboard_.write(items, scopeFor(preferences_.thisMacOnly()));
    // A failed write leaves the secret at its old count and reports it as refused.
    if (!written) return {count, true};
    // Noted so that the poll never takes this rewrite for a new copy.
    tookOwn(*written, clipID);
    ledger_.markSecret(*written, now());
    return {*written, false};
}

void Watcher::hush(Clip clip, std::int64_t count) {
    // whenLoaded runs this only while the clipboard still holds the copy at count.
    whenLoaded(count, {}, [this, clip = std::move(clip), count] {
        const Concealed concealed = conceal(clip.id, count);
        startClearTimer(clip, concealed.count, concealed.refused);
    });
}

HiddenNotice Watcher::noticeFor(const Clip& clip, std::optional<std::int64_t> clearsIn,
                                std::optional<std::int64_t> count, bool unchanged, bool putBack) const {
    HiddenNotice notice;
    notice.clipID = clip.id;
    notice.kind = clip.secretKind.value_or("Secret");
    if (clip.source) notice.source = clip.source->name;
    // E.g. a clearsIn of 60 gives a clearsAt one minute from now; previews pass no count, so
    // hushedOnClipboard stays false for them.
    if (clearsIn) notice.clearsAt = now() + Seconds(static_cast<double>(*clearsIn));
    notice.changeCount = count;
    notice.clipboardUnchanged = unchanged;
    notice.putBack = putBack;
    return notice;
}

bool Watcher::hushedOnClipboard() {
    return hidden_ && hidden_->changeCount && *hidden_->changeCount == pasteboard_.changeCount();
}

void Watcher::setHidden(std::optional<HiddenNotice> notice) {
    // An equal notice emits nothing.
    if (hidden_ == notice) return;
    hidden_ = std::move(notice);
    Q_EMIT hiddenChanged();
}

void Watcher::publish(HiddenNotice notice) {
    setHidden(notice);
    // Emitted even when setHidden saw no change.
    Q_EMIT noticePublished(notice);
}

void Watcher::startClearTimer(const Clip& clip, std::int64_t count, bool unchanged, bool putBack) {
    clearTask_.cancel();
    const std::int64_t clearAfter = preferences_.clearAfter();
    // A clearAfter of 0 or less publishes a notice with no clearsAt and arms nothing; the earlier
    // wipe was already cancelled above.
    const bool wipes = clearAfter > 0;
    publish(noticeFor(clip, wipes ? std::optional(clearAfter) : std::nullopt, count, unchanged, putBack));
    if (wipes) schedule(clip.id, Seconds(static_cast<double>(clearAfter)), count);
}

void Watcher::schedule(const Uuid& clipID, Seconds after, std::optional<std::int64_t> count) {
    clearTask_.cancel();
    clearTask_ = wipeLater(clipID, after, count);
}

TimerHandle Watcher::wipeLater(const Uuid& clipID, Seconds after, std::optional<std::int64_t> count) {
    // The guard makes a wipe that fires after the watcher is gone do nothing.
    QPointer<Watcher> self(this);
    return scheduler_.after(after, [self, clipID, count] {
        if (self) self->clear(clipID, count);
    });
}

void Watcher::clear(const Uuid& clipID, std::optional<std::int64_t> ifStill) {
    // Without a count, or once the clipboard has moved on, the clipboard is left alone and only
    // the notice is dropped below.
    if (ifStill && pasteboard_.changeCount() == *ifStill) {
        const std::optional<std::int64_t> cleared = pasteboard_.clear();
        if (!cleared) {
            // The secret is still there: the notice stays, and says so.
            if (hidden_ && hidden_->clipID == clipID) {
                HiddenNotice kept = *hidden_;
                kept.clipboardUnchanged = true;
                kept.clearsAt.reset();
                setHidden(kept);
            }
            return;
        }
        // The wipe's own change count, noted so that the poll skips it.
        tookOwn(*cleared);
        log_.update(clipID, [](Clip& clip) { clip.cleared = true; });
        changed();
    }
    if (hidden_ && hidden_->clipID == clipID) setHidden(std::nullopt);
}

void Watcher::preview(const Clip& clip, std::int64_t clearsIn) { publish(noticeFor(clip, clearsIn, std::nullopt)); }

void Watcher::setOnce(const Uuid& clipID, bool once) {
    // An unknown clip is ignored and raises no history change.
    if (!log_.find(clipID)) return;
    log_.update(clipID, [once](Clip& clip) { clip.once = once; });
    changed();
}

bool Watcher::wipesAfterPaste(const Uuid& clipID) const {
    // The global setting takes precedence over the clip's own flag.
    if (preferences_.pasteOnce()) return true;
    const Clip* clip = log_.find(clipID);
    return clip && clip->once;
}

// The wipe is tied to the count at which the notice's clip went on the
// clipboard, not to the one read now: a copy made since is left alone.
void Watcher::pasted() {
    if (!hidden_ || !wipesAfterPaste(hidden_->clipID)) return;
    wipeLater(hidden_->clipID, wipeAfterPasteDelay, hidden_->changeCount);
}

// Like every wipe, only while the hushed copy is still there: a copy made
// since, not yet taken in by the poll, is the user's and stays.
void Watcher::clearNow() {
    if (!hidden_) return;
    clearTask_.cancel();
    // Copied first, because clear may drop hidden_, which would leave a reference into it
    // dangling.
    const Uuid clipID = hidden_->clipID;
    clear(clipID, hidden_->changeCount);
}

void Watcher::keepLonger() {
    if (!hidden_) return;
    HiddenNotice longer = *hidden_;
    longer.clearsAt = now() + Seconds(static_cast<double>(keepLongerSeconds));
    setHidden(longer);
    // Replaces the armed wipe but stays bound to the notice's count, so a newer copy survives.
    schedule(longer.clipID, Seconds(static_cast<double>(keepLongerSeconds)), longer.changeCount);
}

} // namespace mulvo
