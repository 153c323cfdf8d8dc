#pragma once
#include <cstdint>
#include <optional>

#include <QString>

#include "platform/Clock.h"
#include "watch/HiddenNotice.h"

namespace mulvo {

// What the corner card says about the hushed copy on the clipboard, at a
// moment: worked out afresh on every redraw, so it always follows the
// watcher's current notice.
struct CardTexts {
    QString title;
    // Where the copy came from: "You copied it in …", or the history for a
    // copy put back; absent without a notice or a source.
    std::optional<QString> source;
    QString countdown;
    // The share of the time left to the wipe (0 to 1); absent without one.
    std::optional<double> remaining;

    bool operator==(const CardTexts&) const = default;

    // `notice` is the watcher's current one; `clearAfter` the wipe setting in
    // seconds, which makes the line full when the card first shows. Without a
    // notice the card tells of the wipe of `wipedKind`, the kind it showed last.
    static CardTexts at(const std::optional<HiddenNotice>& notice, WallTime now, std::int64_t clearAfter,
                        const QString& wipedKind = "Secret");
};

} // namespace mulvo
