#include <algorithm>

#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"

namespace mulvo {

namespace {

// "#" and digits only: the time bash writes before a command when HISTTIMEFORMAT is set.
std::optional<double> timestamp(std::string_view content) {
    if (content.size() < 2 || content.front() != '#') return std::nullopt;
    return LineText::digitsOnly(content.substr(1));
}

} // namespace

std::vector<HistoryEntry> HistoryScanner::bash(std::string_view bytes) {
    return collected([bytes](const EntrySink& sink) { bash(bytes, sink); });
}

// With timestamps, a timestamp line and every line up to the next one make one
// command (bash writes multi-line commands that way under lithist); without,
// every line is a command.
void HistoryScanner::bash(std::string_view bytes, const EntrySink& sink) {
    const auto stampOf = [bytes](const Line& line) {
        return timestamp(bytes.substr(line.content.start, line.content.size()));
    };
    bool anyStamp = false;
    for (LineCursor cursor(bytes); std::optional<Line> line = cursor.next();)
        if (stampOf(*line)) {
            anyStamp = true;
            break;
        }
    if (!anyStamp)
        return simple(
            bytes, [](std::string_view) { return false; }, {}, sink);

    // One entry filled again for each command, as the zsh reader does.
    HistoryEntry entry;
    const LineText::TextCheck check(bytes);
    LineCursor cursor(bytes);
    std::optional<Line> current;
    std::optional<double> currentStamp; // of the current line, read once
    const auto advance = [&] {
        current = cursor.next();
        currentStamp = current ? stampOf(*current) : std::nullopt;
    };
    advance();
    while (current) {
        const Line head = *current;
        const std::optional<double> stamp = currentStamp;
        advance();
        // The sink takes what it keeps; every field is set again below.
        entry.text.clear(); // NOLINT(bugprone-use-after-move)
        if (!stamp) {
            check.appendText(entry.text, bytes.substr(head.content.start, head.content.size()));
            entry.bytes = head.whole;
            entry.date.reset();
            sink(std::move(entry));
            continue;
        }
        std::size_t end = current ? current->whole.start : bytes.size();
        // The command's lines joined with line feeds.
        for (bool first = true; current && !currentStamp; first = false, advance()) {
            if (!first) entry.text += '\n';
            check.appendText(entry.text, bytes.substr(current->content.start, current->content.size()));
            end = current->whole.end;
        }
        entry.bytes = {head.whole.start, std::max(head.whole.start, end)};
        entry.date = EpochSeconds::toDate(*stamp);
        sink(std::move(entry));
    }
}

} // namespace mulvo
