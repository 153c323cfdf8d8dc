#include <algorithm>

#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"

namespace mulvo {

namespace {

// "#" and digits only: the time bash writes before a command when HISTTIMEFORMAT is set.
std::optional<double> timestamp(std::string_view content) {
    if (content.size() < 2 || content.front() != '#') return std::nullopt;
    const std::string_view digits = content.substr(1);
    if (!std::all_of(digits.begin(), digits.end(), LineText::isDigit)) return std::nullopt;
    return LineText::digitsValue(digits);
}

} // namespace

// With timestamps, a timestamp line and every line up to the next one make one
// command (bash writes multi-line commands that way under lithist); without,
// every line is a command.
std::vector<HistoryEntry> HistoryScanner::bash(std::string_view bytes) {
    const std::vector<Line> lines = splitLines(bytes);
    std::vector<std::optional<double>> stamps;
    stamps.reserve(lines.size());
    for (const Line& line : lines) stamps.push_back(timestamp(bytes.substr(line.content.start, line.content.size())));
    if (std::none_of(stamps.begin(), stamps.end(), [](const auto& stamp) { return stamp.has_value(); }))
        return simple(
            bytes, [](std::string_view) { return false; }, [](const std::string& text) { return text; });

    std::vector<HistoryEntry> entries;
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::size_t start = lines[i].whole.start;
        const std::optional<double> stamp = stamps[i];
        const bool dated = stamp.has_value();
        std::size_t next = dated ? i + 1 : i;
        std::size_t end = bytes.size();
        std::vector<std::string> parts;
        if (next < lines.size()) {
            end = lines[next].whole.start;
            while (next < lines.size() && !stamps[next]) {
                parts.push_back(text(bytes, lines[next].content));
                end = lines[next].whole.end;
                ++next;
                if (!dated) break;
            }
        }
        i = next;
        if (!dated && parts.empty()) continue;
        HistoryEntry entry{LineText::joined(parts), {start, std::max(start, end)}, {}, {}};
        if (stamp) entry.date = EpochSeconds::toDate(*stamp);
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace mulvo
