#include <algorithm>
#include <charconv>

#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"

namespace mulvo {

namespace {

constexpr std::string_view commandMark = "- cmd:";

// fish escapes a line feed as \n and a backslash as \\; anything else after a
// backslash is kept as written. Into `plain`, in the storage it has.
void unescape(std::string_view text, std::string& plain) {
    plain.clear();
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t slash = std::min(text.find('\\', at), text.size());
        plain.append(text.substr(at, slash - at));
        if (slash == text.size()) break;
        const char next = slash + 1 < text.size() ? text[slash + 1] : '\0';
        const bool escape = next == 'n' || next == '\\';
        plain += next == 'n' ? '\n' : '\\';
        at = slash + (escape ? 2 : 1);
    }
}

std::optional<double> number(std::string_view text) {
    // Nearly always seconds as plain digits, which read exactly so much quicker.
    if (text.size() <= 15)
        if (const std::optional<double> seconds = LineText::digitsOnly(text)) return seconds;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

HistoryParseError unexpectedLine(std::size_t completed) {
    return HistoryParseError::unsafe("Not a fish history file (unexpected line " + std::to_string(completed + 1) + ")");
}

} // namespace

std::vector<HistoryEntry> HistoryScanner::fish(std::string_view bytes) {
    return collected([bytes](const EntrySink& sink) { fish(bytes, sink); });
}

void HistoryScanner::fish(std::string_view bytes, const EntrySink& sink) {
    std::size_t completed = 0;
    HistoryEntry pending;
    bool open = false; // whether pending holds a command not yet handed over
    const auto finish = [&] {
        if (!open) return;
        sink(std::move(pending));
        open = false;
        ++completed;
    };
    std::string repaired; // a line that is not valid UTF-8, repaired
    const LineText::TextCheck check(bytes);
    for (LineCursor cursor(bytes); std::optional<Line> line = cursor.next();) {
        const std::string_view decoded =
            check.validText(bytes.substr(line->content.start, line->content.size()), repaired);
        if (decoded.starts_with(commandMark)) {
            finish();
            std::string_view command = decoded.substr(commandMark.size());
            command.remove_prefix(std::min(command.size(), command.find_first_not_of(' ')));
            // The entry handed over last is filled again: its text's storage
            // is still there unless the sink kept it.
            unescape(command, pending.text);
            pending.bytes = line->whole;
            pending.date.reset();
            open = true;
            continue;
        }
        const bool indented = decoded.empty() || decoded.front() == ' ';
        if (!open) {
            if (indented && LineText::trimSpacesAndTabs(decoded).empty()) continue;
            if (indented) throw HistoryParseError::unsafe("Not a fish history file (lines before the first - cmd:)");
            throw unexpectedLine(completed);
        }
        if (!indented) throw unexpectedLine(completed);
        const std::string_view field = LineText::trimSpacesAndTabs(decoded);
        if (field.starts_with("when:"))
            if (auto seconds = number(LineText::trimSpacesAndTabs(field.substr(5))))
                pending.date = EpochSeconds::toDate(*seconds);
        pending.bytes.end = line->whole.end;
    }
    finish();
}

} // namespace mulvo
