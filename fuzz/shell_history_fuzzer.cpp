// libFuzzer target for the shell history readers. The first byte picks the
// format, the rest is the file. What reads must also cut: taking every other
// command out leaves a file whose commands are exactly the others, and taking
// them all out leaves none.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "shellguard/HistoryScanner.h"

namespace {

using mulvo::HistoryEntry;
using mulvo::HistoryFormat;
using mulvo::HistoryScanner;
using mulvo::HistorySource;
using mulvo::fuzz::check;

// Every format read from bytes; databases are read from their file.
constexpr HistoryFormat formats[] = {HistoryFormat::zsh,       HistoryFormat::bash,     HistoryFormat::fish,
                                     HistoryFormat::reedline,  HistoryFormat::lines,    HistoryFormat::backtick,
                                     HistoryFormat::backslash, HistoryFormat::xonshJSON};

// The commands' texts. Empty ones are left out: a bash file reads its blank
// lines as commands only while it holds a timestamp, which a cut may take.
std::vector<std::string> texts(const std::vector<HistoryEntry>& entries) {
    std::vector<std::string> all;
    all.reserve(entries.size());
    for (const HistoryEntry& entry : entries)
        if (!entry.text.empty()) all.push_back(entry.text);
    return all;
}

// A plain line file whose first line is libedit's header reads as libedit's.
bool libeditHeaded(std::string_view file) {
    constexpr std::string_view header = "_HiStOrY_V2_";
    return file == header || (file.starts_with(header) && file[header.size()] == '\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const HistorySource source{"fuzz", formats[data[0] % std::size(formats)], "", "", {}, 1.0};
    const std::string_view file(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<HistoryEntry> entries;
    try {
        entries = HistoryScanner::entries(file, source);
    } catch (const mulvo::HistoryParseError&) {
        return 0;
    }

    if (source.format != HistoryFormat::xonshJSON) {
        std::size_t at = 0;
        for (const HistoryEntry& entry : entries) {
            check(at <= entry.bytes.start && entry.bytes.start < entry.bytes.end && entry.bytes.end <= file.size());
            at = entry.bytes.end;
        }
    }

    std::vector<HistoryEntry> cut, kept;
    for (std::size_t i = 0; i < entries.size(); ++i) (i % 2 == 0 ? cut : kept).push_back(entries[i]);
    try {
        const std::string rest = HistoryScanner::without(cut, file, source);
        // A command that is that header, once first, changes how the file reads.
        const bool headed = source.format == HistoryFormat::lines && libeditHeaded(rest) && !libeditHeaded(file);
        if (!headed) check(texts(HistoryScanner::entries(rest, source)) == texts(kept));
        check(texts(HistoryScanner::entries(HistoryScanner::without(entries, file, source), source)).empty());
    } catch (const mulvo::HistoryParseError&) {
        check(false);
    }
    return 0;
}
