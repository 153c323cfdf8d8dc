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
    const auto stampOf = [&](std::size_t i) {
        return timestamp(bytes.substr(lines[i].content.start, lines[i].content.size()));
    };
    std::vector<bool> stamped(lines.size());
    std::size_t dated = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (stampOf(i)) stamped[i] = true, ++dated;
    if (dated == 0)
        return simple(
            bytes, [](std::string_view) { return false; }, [](const std::string& text) { return text; });

    std::vector<HistoryEntry> entries;
    entries.reserve(dated);
    std::size_t i = 0;
    while (i < lines.size()) {
        const std::size_t start = lines[i].whole.start;
        const bool isDated = stamped[i];
        std::size_t next = isDated ? i + 1 : i;
        std::size_t end = bytes.size();
        std::string command; // its lines joined with line feeds
        std::size_t taken = 0;
        if (next < lines.size()) {
            end = lines[next].whole.start;
            while (next < lines.size() && !stamped[next]) {
                if (taken++ > 0) command += '\n';
                command += text(bytes, lines[next].content);
                end = lines[next].whole.end;
                ++next;
                if (!isDated) break;
            }
        }
        if (!isDated && taken == 0) {
            i = next;
            continue;
        }
        HistoryEntry entry{std::move(command), {start, std::max(start, end)}, {}, {}};
        if (isDated)
            if (const std::optional<double> stamp = stampOf(i)) entry.date = EpochSeconds::toDate(*stamp);
        i = next;
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace mulvo
