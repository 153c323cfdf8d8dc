/*
 * Splits history bytes into lines and turns them into commands handed one at a time to a sink, or
 * gathered into a vector by `collected` or `entries`. `LineCursor` finds line feeds 64 bytes at a
 * time as a bitmask and falls back to `find` for the short tail. `simple` joins lines while the
 * format's continuation test holds, decodes the joined text, and records the byte span the command
 * covers. `eachEntry` picks the line test and decoding for each format; fish, zsh, bash and xonsh
 * have readers of their own.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/Unicode.h"
#include "shellguard/HistoryScanner.h"
#include "shellguard/LineText.h"
#include "shellguard/XonshJSON.h"

namespace mulvo {

namespace {

// With this test no line continues, so every line is a command of its own.
const HistoryScanner::LineTest never = [](std::string_view) { return false; };

HistoryScanner::LineTest endsWith(char last) {
    // `back()` is safe here because `simple` only calls the test on non-empty content.
    return [last](std::string_view content) { return content.back() == last; };
}

// Every `mark` followed by a line feed becomes the line feed alone.
HistoryScanner::Decode droppingBefore(char mark) {
    // For example "ls`" followed by a line feed and "-la" becomes "ls", a line feed and "-la": the
    // mark goes and the line break stays.
    return [mark](const std::string& text) { return LineText::replaceAll(text, std::string{mark, '\n'}, "\n"); };
}

// One bit per byte, so a block's line feeds fit exactly in one 64-bit mask.
constexpr std::size_t feedBlock = 64;

// A bit for each line feed among the 64 bytes at `block`, the first byte lowest.
std::uint64_t feedsIn(const char* block) {
    std::uint64_t feeds = 0;
#if defined(__SSE2__)
    // Four 16-byte compares, each giving a 16-bit mask that is shifted into place: a feed at byte
    // 17 is bit 1 of the second compare and lands on bit 17.
    const __m128i feed = _mm_set1_epi8('\n');
    for (std::size_t k = 0; k < feedBlock / 16; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
        const auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed)));
        feeds |= std::uint64_t{found} << (16 * k);
    }
#else
    for (std::size_t k = 0; k < feedBlock; ++k) feeds |= std::uint64_t{block[k] == '\n'} << k;
#endif
    return feeds;
}

// Carriage returns are dropped, and each \x01 byte becomes a line feed; `eachEntry` pairs this
// with lines that end in '\r' continuing onto the next line.
std::string plainLine(const std::string& joined) {
    std::string text = joined;
    std::erase(text, '\r');
    std::replace(text.begin(), text.end(), '\x01', '\n');
    return text;
}

} // namespace

std::vector<HistoryEntry> HistoryScanner::collected(const std::function<void(const EntrySink& sink)>& read) {
    std::vector<HistoryEntry> all;
    read([&all](HistoryEntry&& entry) { all.push_back(std::move(entry)); });
    return all;
}

// `feeds_` holds the feeds not yet handed out in the block at `block_`, and `scanned_` is where
// the next block starts. Once fewer than 64 bytes are left, `find` searches from whichever is
// further on, and npos means no feed remains.
std::size_t HistoryScanner::LineCursor::nextFeed() {
    while (feeds_ == 0) {
        if (bytes_.size() - scanned_ < feedBlock) return bytes_.find('\n', std::max(at_, scanned_));
        block_ = scanned_;
        feeds_ = feedsIn(bytes_.data() + block_);
        scanned_ += feedBlock;
    }
    // The lowest set bit is the earliest feed, and `feeds_ & (feeds_ - 1)` clears it: with a mask
    // of 0b1010 at block 128, this returns 129 and 0b1000 is left.
    const std::size_t feed = block_ + static_cast<std::size_t>(std::countr_zero(feeds_));
    feeds_ &= feeds_ - 1;
    return feed;
}

std::optional<HistoryScanner::Line> HistoryScanner::LineCursor::next() {
    // Empty input gives no lines, and a final line feed does not give an empty last line.
    if (at_ >= bytes_.size()) return std::nullopt;
    const std::size_t start = at_;
    const std::size_t feed = nextFeed();
    if (feed == std::string_view::npos) {
        at_ = bytes_.size();
        // A last line with no feed has the same content and whole range.
        return Line{{start, at_}, {start, at_}};
    }
    at_ = feed + 1;
    // `content` stops before the feed, while `whole` includes it, so cutting `whole` removes the
    // line break as well.
    return Line{{start, feed}, {start, at_}};
}

std::vector<HistoryScanner::Line> HistoryScanner::splitLines(std::string_view bytes) {
    std::vector<Line> lines;
    for (LineCursor cursor(bytes); std::optional<Line> line = cursor.next();) lines.push_back(*line);
    return lines;
}

std::string HistoryScanner::text(std::string_view bytes, TextRange range) {
    return Unicode::repairUTF8(bytes.substr(range.start, range.size()));
}

std::vector<HistoryEntry> HistoryScanner::simple(std::string_view bytes, const LineTest& continues,
                                                 const Decode& decode) {
    return collected([&](const EntrySink& sink) { simple(bytes, continues, decode, sink); });
}

void HistoryScanner::simple(std::string_view bytes, const LineTest& continues, const Decode& decode,
                            const EntrySink& sink) {
    // One entry filled again for each command; without a decode the lines
    // are joined straight into its text.
    HistoryEntry entry;
    std::string joined;
    std::string& text = decode ? joined : entry.text;
    bool open = false; // whether `text` holds lines of a command not yet complete
    std::size_t start = 0;
    const LineText::TextCheck check(bytes);
    for (LineCursor cursor(bytes); std::optional<Line> line = cursor.next();) {
        if (!open) {
            start = line->whole.start;
            text.clear();
            open = true;
        } else {
            text += '\n';
        }
        const std::string_view content = bytes.substr(line->content.start, line->content.size());
        check.appendText(text, content);
        // Even when the test says a line continues, the last line of the file ends the command,
        // because `whole.end` has reached the end of the bytes.
        if (!content.empty() && line->whole.end < bytes.size() && continues(content)) continue;
        open = false;
        // The sink takes what it keeps; every field is set again here.
        if (decode) entry.text = decode(joined); // NOLINT(bugprone-use-after-move)
        entry.bytes = {start, line->whole.end};
        // A bare line feed spans one byte and decodes to nothing, so it is skipped instead of
        // becoming an empty command.
        if (entry.text.empty() && entry.bytes.size() < 2) continue;
        sink(std::move(entry));
    }
}

std::vector<HistoryEntry> HistoryScanner::entries(std::string_view contents, const HistorySource& source) {
    std::vector<HistoryEntry> read;
    // At most one command per line; pages reserved and never used cost nothing.
    if (source.format != HistoryFormat::xonshJSON && source.format != HistoryFormat::sqlite)
        read.reserve(static_cast<std::size_t>(std::count(contents.begin(), contents.end(), '\n')) + 1);
    eachEntry(contents, source, [&read](HistoryEntry&& entry) { read.push_back(std::move(entry)); });
    return read;
}

void HistoryScanner::eachEntry(std::string_view contents, const HistorySource& source, const EntrySink& sink) {
    switch (source.format) {
    case HistoryFormat::zsh: return zsh(contents, sink);
    case HistoryFormat::bash: return bash(contents, sink);
    case HistoryFormat::fish: return fish(contents, sink);
    case HistoryFormat::reedline:
        // Only the four-character sequence "<\n>" with a literal backslash turns back into a line
        // feed, and lines never join.
        return simple(
            contents, never, [](const std::string& text) { return LineText::replaceAll(text, "<\\n>", "\n"); }, sink);
    case HistoryFormat::backtick: return simple(contents, endsWith('`'), droppingBefore('`'), sink);
    case HistoryFormat::backslash: return simple(contents, endsWith('\\'), droppingBefore('\\'), sink);
    case HistoryFormat::lines: {
        const std::optional<Line> first = LineCursor(contents).next();
        // Only an exact first line selects this decoding; its text is repaired UTF-8 before the
        // comparison.
        if (first && text(contents, first->content) == "_HiStOrY_V2_") {
            // The header line reads as a command of its own: left out.
            bool header = true;
            return simple(
                contents, never, [](const std::string& text) { return unvis(text); },
                [&](HistoryEntry&& entry) {
                    // `exchange` returns true only for the first entry, the header, which is
                    // therefore not passed on.
                    if (!std::exchange(header, false)) sink(std::move(entry));
                });
        }
        return simple(contents, endsWith('\r'), plainLine, sink);
    }
    case HistoryFormat::xonshJSON:
        for (HistoryEntry& entry : XonshJSON::entries(contents)) sink(std::move(entry));
        return;
    // Databases are read through their file, so bytes alone cannot be parsed here.
    case HistoryFormat::sqlite: throw HistoryParseError::unsafe("A database needs its file");
    }
}

} // namespace mulvo
