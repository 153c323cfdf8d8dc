/*
 * Builds the labelled actions for a clip's hover buttons and menu, and sends a chosen action to
 * the clip commands or the watcher in ClipParts. Labels and symbols are read from the clip's state
 * when the list is built (secret, mixed, pinned, once), so a list built before a change still
 * shows the old wording. Copy toasts are worded from whether the clip is secret and the
 * clear-after preference.
 */
#include "ui/kit/ClipActions.h"

#include "app/ClipCommands.h"
#include "app/UIState.h"
#include "watch/Preferences.h"
#include "watch/Watcher.h"

namespace mulvo::kit::ClipActions {
namespace {

QString pinLabel(const Clip& clip) { return clip.pinned ? QStringLiteral("Unpin") : QStringLiteral("Pin"); }

void copyWithToast(const Clip& clip, ClipParts parts) {
    // The callback holds the parts and the secret flag, not the clip. It reads clearAfter when the
    // copy answers, and it says nothing if the copy failed.
    parts.commands.copy(clip, [parts, secret = clip.isSecret()](bool copied) {
        if (copied) parts.ui.say(toastAfterCopy(secret, parts.preferences.clearAfter()));
    });
}

} // namespace

std::string toastCopiedSecret(std::int64_t clearAfter) {
    return "Copied. Mulvo wipes it in " + std::to_string(clearAfter) + " s.";
}

std::string toastAfterCopy(bool secret, std::int64_t clearAfter) {
    if (!secret) return toastCopied;
    // A clearAfter of 0 means timed wiping is off; 60 gives "Copied. Mulvo wipes it in 60 s."
    return clearAfter == 0 ? std::string(toastCopiedForever) : toastCopiedSecret(clearAfter);
}

std::vector<Item> buttons(const Clip& clip, bool revealed) {
    std::vector<Item> items;
    // Peek is offered among the buttons only while the secret is still hidden; the menu offers it
    // for every secret.
    if (clip.isSecret() && !revealed) items.push_back({Action::peek, QStringLiteral("Peek"), "eye"});
    if (clip.mixed) items.push_back({Action::copyClean, QStringLiteral("Copy without keys"), "scissors"});
    items.push_back({Action::copy, QStringLiteral("Copy"), "doc.on.doc"});
    // The label and the symbol both follow the current pin state, so a pinned clip shows Unpin
    // with a struck pin.
    items.push_back({Action::pin, pinLabel(clip), clip.pinned ? "pin.slash" : "pin"});
    items.push_back({Action::remove, QStringLiteral("Delete"), "trash"});
    return items;
}

std::vector<Item> menu(const Clip& clip) {
    // Menu order is copy, peek, copy without keys, once, pin, delete; the list adds the divider
    // before delete.
    std::vector<Item> items{{Action::copy, QStringLiteral("Copy"), {}}};
    if (clip.isSecret()) items.push_back({Action::peek, QStringLiteral("Peek"), {}});
    if (clip.mixed) items.push_back({Action::copyClean, QStringLiteral("Copy without keys"), {}});
    // The label names the opposite of the current state, and run sets once to !clip.once to match.
    if (clip.isSecret())
        items.push_back({Action::once,
                         clip.once ? QStringLiteral("Keep after pasting") : QStringLiteral("Wipe after one paste"),
                         {}});
    items.push_back({Action::pin, pinLabel(clip), {}});
    items.push_back({Action::remove, QStringLiteral("Delete"), {}});
    return items;
}

void run(Action action, const Clip& clip, ClipParts parts, bool fromMenu) {
    switch (action) {
    case Action::copy:
        // Only a button's copy waits for the answer to show a toast.
        if (fromMenu)
            parts.commands.copy(clip);
        else
            copyWithToast(clip, parts);
        return;
    case Action::peek: return parts.commands.reveal(clip);
    case Action::copyClean:
        // The toast appears only when the watcher reports the clean copy went through.
        if (parts.watcher.copyClean(clip)) parts.ui.say(toastCopiedClean);
        return;
    case Action::once: return parts.watcher.setOnce(clip.id, !clip.once);
    case Action::pin: return parts.commands.togglePin(clip);
    case Action::remove: return parts.commands.remove(clip);
    }
}

} // namespace mulvo::kit::ClipActions
