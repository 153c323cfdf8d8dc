/*
 * Writes clips back to the system clipboard and records each resulting change count as the
 * program's own. put chooses the clipboard content by the clip's kind, tags it with the program's
 * marker, adds the concealed and transient markers for secrets, and hands the item to the
 * pasteboard. On success, mark counts the paste, brings the clip to the front of the log, and for
 * secrets logs the count in the ledger and starts the clear timer. copyClean writes a secret
 * clip's text with its matches cut out instead, and only does so when that text holds more than
 * the secrets themselves.
 */
#include <algorithm>

#include "base/Unicode.h"
#include "engine/SecretScanner.h"
#include "store/CleanCopy.h"
#include "store/ClipLog.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo {

// Yields nothing unless the clip is secret, has text and a scanner exists, and the scan finds
// secret and ordinary text mixed together.
std::optional<std::string> Watcher::cleanText(const Clip& clip) const {
    if (!clip.isSecret() || !clip.text || !scanner_) return std::nullopt;
    const std::vector<SecretMatch> matches = scanner_->scan(*clip.text);
    if (!CleanCopy::isMixed(*clip.text, matches)) return std::nullopt;
    return CleanCopy::clean(*clip.text, matches);
}

bool Watcher::copyClean(const Clip& clip) {
    std::optional<std::string> clean = cleanText(clip);
    if (!clean) return false;
    PasteboardItem item;
    item.set(PasteboardType::plainText, std::move(*clean));
    item.set(Marker::mulvo, {});
    const std::optional<std::int64_t> count = pasteboard_.write({item}, PasteboardScope::everywhere);
    // A failed write leaves the clear timer and the hidden notice as they were.
    if (!count) return false;
    tookOwn(*count);
    // The clipboard now holds the cleaned text, so any pending clear and the notice about the
    // secret are dropped.
    clearTask_.cancel();
    setHidden(std::nullopt);
    return true;
}

bool Watcher::put(const Clip& clip) {
    if (clip.kind == ClipKind::file) {
        // One path a line; a path may hold any character but the line feed.
        const std::string text = clip.text.value_or("");
        const auto paths = Unicode::nonEmptyLines(text, Unicode::LineBreaks::newlineOnly);
        const std::optional<std::int64_t> count = pasteboard_.write(
            {fileURLsItem(std::vector<std::string>(paths.begin(), paths.end()))}, PasteboardScope::everywhere);
        if (count) mark(clip, *count);
        return count.has_value();
    }
    PasteboardItem item;
    if (clip.kind == ClipKind::image) {
        // An image clip with no bytes is still written, carrying only the marker.
        if (clip.image) item.set(PasteboardType::png, std::string(clip.image->view()));
    } else {
        item.set(PasteboardType::plainText, clip.text.value_or(""));
        // A link also offers the URL type: its trimmed text followed by CR LF.
        if (clip.kind == ClipKind::link && clip.text)
            item.set(PasteboardType::url, std::string(Unicode::trimSpaceAndLineBreaks(*clip.text)) + "\r\n");
    }
    item.set(Marker::mulvo, {});
    if (clip.isSecret()) {
        item.set(Marker::concealed, {});
        item.set(Marker::transient, {});
    }
    // A secret stays on this host only when the preference asks for it; every other clip goes
    // everywhere.
    const bool hereOnly = clip.isSecret() && preferences_.thisMacOnly();
    const std::optional<std::int64_t> count =
        pasteboard_.write({item}, hereOnly ? PasteboardScope::currentHostOnly : PasteboardScope::everywhere);
    if (count) mark(clip, *count);
    return count.has_value();
}

void Watcher::mark(const Clip& clip, std::int64_t count) {
    tookOwn(count, clip.id);
    const Date date = now();
    log_.update(clip.id, [date](Clip& stored) {
        ++stored.pastes;
        stored.date = date;
        stored.putBack = true;
    });
    const Clip* stored = log_.find(clip.id);
    if (stored && stored != &log_.clips().front()) {
        // The clip is copied out before removal, because the stored pointer goes stale once the
        // log drops it.
        Clip moved = *stored;
        log_.remove(clip.id);
        log_.add(std::move(moved));
    }
    if (clip.isSecret()) {
        ledger_.markSecret(count, date);
        startClearTimer(clip, count, /*unchanged=*/false, /*putBack=*/true);
    }
    changed();
}

} // namespace mulvo
