/*
 * Turns the watcher's notice, the current time and the wipe setting into the corner card's title,
 * source line, countdown line and the share of time left. The same inputs always give the same
 * texts.
 */
#include "ui/menubar/CardTexts.h"

#include <algorithm>
#include <cmath>

namespace mulvo {
namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

CardTexts CardTexts::at(const std::optional<HiddenNotice>& notice, WallTime now, std::int64_t clearAfter,
                        const QString& wipedKind) {
    CardTexts texts;
    // Without a notice the card tells of a finished wipe: no source and no time left.
    if (!notice) {
        texts.title = wipedKind + " hushed";
        texts.countdown = "Wiped from the clipboard.";
        return texts;
    }
    texts.title = fromUtf8(notice->kind) + (notice->clipboardUnchanged ? " found" : " hushed");
    // A copy that was put back names the history even when it also has a source.
    if (notice->putBack)
        texts.source = "Put back from your history";
    else if (notice->source)
        texts.source = "You copied it in " + fromUtf8(*notice->source);
    if (notice->clipboardUnchanged) {
        texts.countdown = "The clipboard couldn't be changed: another app holds it. The secret is still there.";
        return texts;
    }
    // Without a time set for the wipe there is no clock in the text, and `remaining` stays absent.
    if (!notice->clearsAt) {
        texts.countdown = "Other clipboard apps were asked to look away. It stays put until you copy something else.";
        return texts;
    }
    const double left = std::chrono::duration_cast<Seconds>(*notice->clearsAt - now).count();
    // Halves away from zero: 59.5 s left reads 1:00.
    const long whole = std::max(0L, std::lround(left));
    texts.countdown = QString("Other clipboard apps were asked to look away. Gone from the clipboard in %1:%2.")
                          .arg(whole / 60)
                          .arg(whole % 60, 2, 10, QChar('0'));
    // The span is at least the time left, so the share never passes 1, and at least 1, so it never
    // divides by zero. With clearAfter 30 and 15 s left, the share is 0.5.
    const double span = std::max(static_cast<double>(clearAfter), left);
    texts.remaining = std::max(0.0, left) / std::max(1.0, span);
    return texts;
}

} // namespace mulvo
