#include <algorithm>

#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"

namespace mulvo {

namespace {

// zsh: after a line feed whose line does not end in a backslash, which would
// carry the command on to the next line.
std::size_t zshCut(std::string_view bytes) {
    for (std::size_t feed = bytes.rfind('\n'); feed != std::string_view::npos && feed > 0;
         feed = bytes.rfind('\n', feed - 1))
        if (bytes[feed - 1] != '\\') return feed + 1;
    return 0;
}

// fish: before a line that starts a command.
std::size_t fishCut(std::string_view bytes) {
    const std::size_t mark = bytes.rfind("\n- cmd:");
    return mark == std::string_view::npos ? 0 : mark + 1;
}

// A whole line of "#" and digits: the time that starts a bash command.
bool stampAt(std::string_view bytes, std::size_t start) {
    const std::size_t feed = bytes.find('\n', start);
    if (feed == std::string_view::npos || feed - start < 2 || bytes[start] != '#') return false;
    const std::string_view digits = bytes.substr(start + 1, feed - start - 1);
    return std::all_of(digits.begin(), digits.end(), LineText::isDigit);
}

// bash: before a time line, once a time line came before it, so that every
// part reads in the file's form: with times when it has any.
std::size_t bashCut(std::string_view bytes) {
    std::size_t first = stampAt(bytes, 0) ? 0 : std::string_view::npos;
    for (std::size_t feed = bytes.find('\n'); first == std::string_view::npos && feed != std::string_view::npos;
         feed = bytes.find('\n', feed + 1))
        if (stampAt(bytes, feed + 1)) first = feed + 1;
    if (first == std::string_view::npos) return 0;
    for (std::size_t feed = bytes.rfind('\n'); feed != std::string_view::npos && feed >= first;
         feed = feed > 0 ? bytes.rfind('\n', feed - 1) : std::string_view::npos)
        if (feed + 1 > first && stampAt(bytes, feed + 1)) return feed + 1;
    return 0;
}

} // namespace

HistoryScanner::Cut HistoryScanner::pieceCut(HistoryFormat format) {
    switch (format) {
    case HistoryFormat::zsh: return zshCut;
    case HistoryFormat::bash: return bashCut;
    case HistoryFormat::fish: return fishCut;
    default: return nullptr;
    }
}

} // namespace mulvo
