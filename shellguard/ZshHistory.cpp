#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"

namespace mulvo {

namespace {

using LineText::isDigit;

// ": <start>:<elapsed>;<command>", the EXTENDED_HISTORY form: the start and
// where the command begins, or nothing when the line does not match. The
// prefix is ASCII, so it reads the same before and after unmetafying.
struct ExtendedPrefix {
    std::optional<Date> date;
    std::size_t length = 0;
};
std::optional<ExtendedPrefix> extendedPrefix(std::string_view text) {
    if (!text.starts_with(": ")) return std::nullopt;
    std::size_t i = 2;
    while (i < text.size() && text[i] == ' ') ++i;
    const std::size_t digits = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == digits || i >= text.size() || text[i] != ':') return std::nullopt;
    const std::string_view start = text.substr(digits, i - digits);
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i >= text.size() || text[i] != ';') return std::nullopt;
    return ExtendedPrefix{EpochSeconds::toDate(LineText::digitsValue(start)), i + 1};
}

} // namespace

std::string HistoryScanner::unmetafy(std::string_view bytes) {
    constexpr char meta = '\x83';
    std::string plain;
    plain.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == meta && i + 1 < bytes.size())
            plain += static_cast<char>(bytes[++i] ^ 0x20);
        else
            plain += bytes[i];
    }
    return plain;
}

std::vector<HistoryEntry> HistoryScanner::zsh(std::string_view bytes) {
    return collected([bytes](const EntrySink& sink) { zsh(bytes, sink); });
}

// One entry is filled and handed over again and again: a sink that keeps
// nothing leaves its text's storage for the next command.
void HistoryScanner::zsh(std::string_view bytes, const EntrySink& sink) {
    std::string continued; // the lines so far of a command ending in backslashes
    HistoryEntry entry;
    std::optional<std::size_t> start;
    const LineText::TextCheck check(bytes);
    const bool metafied = bytes.find('\x83') != std::string_view::npos; // else no command needs a look
    for (LineCursor cursor(bytes); std::optional<Line> line = cursor.next();) {
        if (!start) start = line->whole.start;
        const std::string_view content = bytes.substr(line->content.start, line->content.size());
        const bool continues = !content.empty() && content.back() == '\\' && line->whole.end < bytes.size() &&
                               line->whole.size() > line->content.size();
        if (continues) {
            continued.append(content.substr(0, content.size() - 1)).append(1, '\n');
            continue;
        }
        std::string_view whole = content;
        if (!continued.empty()) whole = continued.append(content);
        const std::optional<ExtendedPrefix> prefix = extendedPrefix(whole);
        std::string_view command = whole.substr(prefix ? prefix->length : 0);
        // The sink takes what it keeps; every field is set again here.
        entry.text.clear(); // NOLINT(bugprone-use-after-move)
        if (metafied && command.find('\x83') != std::string_view::npos)
            LineText::appendText(entry.text, unmetafy(command)); // other bytes than the file's: checked
        else
            check.appendText(entry.text, command);
        entry.bytes = {*start, line->whole.end};
        entry.date = prefix ? prefix->date : std::nullopt;
        continued.clear();
        start.reset();
        if (entry.text.empty() && line->whole.size() < 2) continue;
        sink(std::move(entry));
    }
}

} // namespace mulvo
