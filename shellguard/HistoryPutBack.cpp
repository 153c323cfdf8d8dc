#include "shellguard/HistoryScanner.h"

// Undo of a removal: the commands the removal cut go back in their places,
// and whatever the shell wrote since stays.
namespace mulvo {

namespace {

constexpr const char* changedOtherwise =
    " changed in other ways than new commands at its end since the removal: putting the old file back would lose them";
constexpr const char* xonshSession =
    " has commands saved since the removal, and xonsh keeps a session as one document, so the removed ones can't go "
    "back among them";

bool holdsAt(std::string_view text, std::size_t at, std::string_view part) {
    return text.size() >= at && text.size() - at >= part.size() && text.compare(at, part.size(), part) == 0;
}

} // namespace

std::string HistoryScanner::putBack(std::string_view saved, std::string_view now, const HistorySource& source,
                                    const std::string& name) {
    const std::vector<HistoryEntry> old = entries(saved, source);
    if (source.format == HistoryFormat::xonshJSON) {
        // Nothing new: the commands now are those saved, in order, less some.
        const std::vector<HistoryEntry> current = entries(now, source);
        std::size_t k = 0;
        for (const HistoryEntry& entry : old)
            if (k < current.size() && current[k].text == entry.text) ++k;
        if (k != current.size()) throw HistoryParseError::unsafe(name + xonshSession);
        return std::string(saved);
    }
    // The removal cut whole commands and kept every other byte: walking the
    // saved file, each byte between commands must be there now, and each
    // command is either there (kept) or not (removed, so put back).
    std::string merged;
    merged.reserve(saved.size() + now.size() / 8);
    std::size_t from = 0; // in saved
    std::size_t at = 0;   // in now
    const auto keep = [&](std::string_view piece, bool required) {
        if (holdsAt(now, at, piece)) {
            at += piece.size();
        } else if (required) {
            throw HistoryParseError::unsafe(name + changedOtherwise);
        }
        merged.append(piece);
    };
    for (const HistoryEntry& entry : old) {
        if (entry.bytes.start < from || entry.bytes.end > saved.size())
            throw HistoryParseError::unsafe(name + changedOtherwise);
        keep(saved.substr(from, entry.bytes.start - from), true);
        keep(saved.substr(entry.bytes.start, entry.bytes.size()), false);
        from = entry.bytes.end;
    }
    keep(saved.substr(from), true);
    merged.append(now.substr(at)); // written since
    return merged;
}

} // namespace mulvo
