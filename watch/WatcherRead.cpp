/*
 * Builds a new clip, with a fresh id and the given date, from whatever the clipboard holds. Files
 * win over text, and text wins over a PNG image. Nothing is returned when the text is blank or
 * when there is no image, or too large an image, to fall back on.
 */
#include <algorithm>

#include "base/Unicode.h"
#include "store/ClipLog.h"
#include "watch/Watcher.h"

namespace mulvo {

namespace {
std::string joinedLines(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    return joined;
}

bool isLink(std::string_view trimmed) {
    return (trimmed.starts_with("http://") || trimmed.starts_with("https://")) && !Unicode::hasWhiteSpace(trimmed);
}
} // namespace

std::optional<Clip> Watcher::read(Pasteboard& pasteboard, const std::vector<std::string>& types, Date now) {
    Clip clip;
    clip.id = Uuid::random();
    clip.date = now;

    if (std::find(types.begin(), types.end(), PasteboardType::fileURL) != types.end()) {
        if (const std::vector<std::string> paths = pasteboard.filePaths(); !paths.empty()) {
            clip.kind = ClipKind::file;
            // Paths are joined by line feeds, the same form put splits back into paths.
            clip.text = joinedLines(paths);
            return clip;
        }
    }

    if (std::optional<std::string> string = pasteboard.string(); string && !string->empty()) {
        if (!Unicode::isValidUTF8(*string)) *string = Unicode::repairUTF8(*string);
        const std::string_view trimmed = Unicode::trimSpaceAndLineBreaks(*string);
        // Blank text ends the read; the image is never tried.
        if (trimmed.empty()) return std::nullopt;
        clip.kind = isLink(trimmed) ? ClipKind::link : ClipKind::text;
        clip.text = std::string(Unicode::prefixOfCharacters(*string, maxTextCharacters));
        return clip;
    }

    std::optional<std::string> png = pasteboard.png();
    if (!png || png->size() > ClipLog::maxImageBytes) return std::nullopt;
    clip.kind = ClipKind::image;
    clip.image = SharedBytes(std::move(*png));
    return clip;
}

} // namespace mulvo
