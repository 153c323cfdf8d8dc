#include <algorithm>

#include "engine/Unicode.h"
#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"
#include "shellguard/XonshJSON.h"

namespace mulvo {

namespace {

const HistoryScanner::LineTest never = [](std::string_view) { return false; };

HistoryScanner::LineTest endsWith(char last) {
    return [last](std::string_view content) { return content.back() == last; };
}

// Every `mark` followed by a line feed becomes the line feed alone.
HistoryScanner::Decode droppingBefore(char mark) {
    return [mark](const std::string& text) { return LineText::replaceAll(text, std::string{mark, '\n'}, "\n"); };
}

std::string plainLine(const std::string& joined) {
    std::string text = joined;
    std::erase(text, '\r');
    std::replace(text.begin(), text.end(), '\x01', '\n');
    return text;
}

} // namespace

std::vector<HistoryScanner::Line> HistoryScanner::splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    std::size_t start = 0;
    for (std::size_t i = bytes.find('\n'); i != std::string_view::npos; i = bytes.find('\n', start)) {
        lines.push_back({{start, i}, {start, i + 1}});
        start = i + 1;
    }
    if (start < bytes.size()) lines.push_back({{start, bytes.size()}, {start, bytes.size()}});
    return lines;
}

std::string HistoryScanner::text(std::string_view bytes, TextRange range) {
    return Unicode::repairUTF8(bytes.substr(range.start, range.size()));
}

std::vector<HistoryEntry> HistoryScanner::simple(std::string_view bytes, const LineTest& continues,
                                                 const Decode& decode) {
    const std::vector<Line> lines = splitLines(bytes);
    std::vector<HistoryEntry> entries;
    entries.reserve(lines.size());
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (const Line& line : lines) {
        if (parts.empty()) start = line.whole.start;
        const std::string_view content = bytes.substr(line.content.start, line.content.size());
        parts.push_back(Unicode::repairUTF8(content));
        if (!content.empty() && line.whole.end < bytes.size() && continues(content)) continue;
        HistoryEntry entry{decode(LineText::joined(parts)), {start, line.whole.end}, {}, {}};
        parts.clear();
        if (entry.text.empty() && entry.bytes.size() < 2) continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<HistoryEntry> HistoryScanner::entries(std::string_view contents, const HistorySource& source) {
    switch (source.format) {
    case HistoryFormat::zsh: return zsh(contents);
    case HistoryFormat::bash: return bash(contents);
    case HistoryFormat::fish: return fish(contents);
    case HistoryFormat::reedline:
        return simple(contents, never,
                      [](const std::string& text) { return LineText::replaceAll(text, "<\\n>", "\n"); });
    case HistoryFormat::backtick: return simple(contents, endsWith('`'), droppingBefore('`'));
    case HistoryFormat::backslash: return simple(contents, endsWith('\\'), droppingBefore('\\'));
    case HistoryFormat::lines: {
        const std::vector<Line> lines = splitLines(contents);
        if (!lines.empty() && text(contents, lines.front().content) == "_HiStOrY_V2_") {
            std::vector<HistoryEntry> read =
                simple(contents, never, [](const std::string& text) { return unvis(text); });
            read.erase(read.begin());
            return read;
        }
        return simple(contents, endsWith('\r'), plainLine);
    }
    case HistoryFormat::xonshJSON: return XonshJSON::entries(contents);
    case HistoryFormat::sqlite: throw HistoryParseError::unsafe("A database needs its file");
    }
    return {};
}

} // namespace mulvo
