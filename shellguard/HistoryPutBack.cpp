#include <algorithm>
#include <set>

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
constexpr const char* xonshLess =
    " lost other commands since the removal, and xonsh keeps a session as one document, so the removed ones can't go "
    "back alone";

bool holdsAt(std::string_view text, std::size_t at, std::string_view part) {
    return text.size() >= at && text.size() - at >= part.size() && text.compare(at, part.size(), part) == 0;
}

} // namespace

std::string HistoryScanner::putBack(std::string_view saved, std::string_view now, const HistorySource& source,
                                    const std::string& name, const std::optional<std::vector<std::int64_t>>& removed) {
    const std::vector<HistoryEntry> old = entries(saved, source);
    // Without a record of what the removal took (an older backup), every
    // saved command the file lacks goes back.
    const std::set<std::int64_t> cut =
        removed ? std::set<std::int64_t>(removed->begin(), removed->end()) : std::set<std::int64_t>{};
    const auto taken = [&](std::size_t index) { return !removed || cut.contains(static_cast<std::int64_t>(index)); };
    if (source.format == HistoryFormat::xonshJSON) {
        // Nothing new: the commands now are those saved, in order, less some,
        // and only less those the removal took.
        const std::vector<HistoryEntry> current = entries(now, source);
        std::size_t k = 0;
        bool others = false;
        for (std::size_t index = 0; index < old.size(); ++index) {
            if (k < current.size() && current[k].text == old[index].text)
                ++k;
            else
                others = others || !taken(index);
        }
        if (k != current.size()) throw HistoryParseError::unsafe(name + xonshSession);
        if (others) throw HistoryParseError::unsafe(name + xonshLess);
        return std::string(saved);
    }
    // The removal cut whole commands and kept every other byte: walking the
    // saved file, each byte between commands must be there now; a command the
    // removal took goes back, and any other is kept when it is there (and
    // stays out when it was deleted since).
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
    for (std::size_t index = 0; index < old.size();) {
        const TextRange& bytes = old[index].bytes;
        if (bytes.start < from || bytes.end > saved.size()) throw HistoryParseError::unsafe(name + changedOtherwise);
        keep(saved.substr(from, bytes.start - from), true);
        const std::string_view command = saved.substr(bytes.start, bytes.size());
        if (!removed) {
            keep(command, false);
            from = bytes.end;
            ++index;
            continue;
        }
        // A run of the same command, one right after the other: those the
        // removal took go back, and of the others as many as are there now.
        // More copies there than those kept were put back by an earlier undo.
        std::size_t end = index + 1;
        while (end < old.size() && old[end].bytes.start == old[end - 1].bytes.end &&
               old[end].bytes.end <= saved.size() &&
               saved.substr(old[end].bytes.start, old[end].bytes.size()) == command)
            ++end;
        std::size_t took = 0;
        for (std::size_t k = index; k < end; ++k) took += taken(k) ? 1 : 0;
        std::size_t there = 0;
        while (there < end - index && !command.empty() && holdsAt(now, at, command)) {
            at += command.size();
            ++there;
        }
        for (std::size_t k = 0; k < took + std::min(end - index - took, there); ++k) merged.append(command);
        from = old[end - 1].bytes.end;
        index = end;
    }
    keep(saved.substr(from), true);
    merged.append(now.substr(at)); // written since
    return merged;
}

} // namespace mulvo
