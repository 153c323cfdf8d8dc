/*
 * Chooses one status label for a clip. The checks run in order: readers with the ignored marker,
 * then a pinned ordinary clip, then the secret currently hidden on the clipboard, then pasted, and
 * last wiped or hushed.
 */
#include "ui/kit/SecretChip.h"

#include <vector>

#include "ui/kit/Words.h"
#include "watch/Watcher.h"

namespace mulvo::kit::SecretChip {

std::optional<Chip::Label> chip(const Clip& clip, const Watcher& watcher) {
    std::vector<std::string> overheard;
    for (const Clip::Reading& reading : clip.readers)
        if (reading.ignoredMarker) overheard.push_back(reading.app.name);
    if (!overheard.empty()) return Chip::Label{"Overheard by " + Words::names(overheard), Chip::Tone::warn};
    if (!clip.isSecret()) {
        if (clip.pinned) return Chip::Label{"Pinned", Chip::Tone::accent};
        return std::nullopt;
    }
    // The hidden clipboard entry must exist and carry this clip's id.
    if (watcher.hidden() && watcher.hidden()->clipID == clip.id)
        return Chip::Label{"On the clipboard now", Chip::Tone::accent};
    if (clip.pastes > 0) return Chip::Label{"Pasted", Chip::Tone::accent};
    return Chip::Label{clip.cleared ? "Wiped" : "Hushed", Chip::Tone::quiet};
}

} // namespace mulvo::kit::SecretChip
