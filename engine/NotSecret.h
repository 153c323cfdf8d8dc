#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/TextRange.h"

namespace mulvo::NotSecret {

// The text of one scan, with what `covers` learns of it kept for the next
// candidates, so that each costs only its neighbourhood: where words break,
// and where the marks of stored ciphertext and password hashes stand. A text
// that repeats one setting holds a candidate every few bytes, and each would
// otherwise search the hundreds of bytes of its word.
class Text {
public:
    explicit Text(std::string_view text) : text_(text) {}
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text();

    std::string_view view() const { return text_; }
    // Inside an armoured block of ciphertext (`PGP MESSAGE`, `AGE ENCRYPTED
    // FILE`) whose label ends before `at` and that has not ended before it.
    bool insideArmour(std::size_t at) { return !(armours_ && armours_->empty()) && insideAnyArmour(at); }
    bool holdsKeyType();
    // Where the line holding `at` starts, looked for no further back than `reach` bytes.
    std::size_t lineStart(std::size_t at, std::size_t reach);
    // Where the line holding `at` ends: its line feed, or the text's end.
    std::size_t lineEnd(std::size_t at);
    // The word a value is part of: from its last blank or quote (no further
    // back than `reach`) up to the value's end, at most twice `reach` long.
    TextRange word(TextRange value, std::size_t reach);
    // Where the run of hex digits and blanks that ends at `at` starts.
    std::size_t hexRunStart(std::size_t at);
    // Whether the `$NAME;1.1;CIPHER` line starting at `start` holds two ';'.
    bool vaultHeaderAt(std::size_t start);

    // The marks the checks look for in a word, each at the offset of its first byte.
    enum Mark : std::uint8_t {
        Break, // a blank or quote, where words break
        LineFeed,
        ColonSpace, // ": "
        Encrypted,  // "encrypted", in any case
        // After ':' '=' or '(':
        Envelope, // ENC[, vault:v1:... (envelopeAt)
        Crypt,    // $6$... (cryptAt)
        Scheme,   // {SSHA}
        Md5,      // md5 and 32 hex digits
        Scram,    // "scram-sha-" anywhere, in any case
        Stored,   // any of the five above
        markCount
    };
    // Where the first (or last) `mark` in [from, to) stands, or npos.
    std::size_t first(Mark mark, std::size_t from, std::size_t to);
    std::size_t last(Mark mark, std::size_t from, std::size_t to);
    // Whether the marks of the block holding `at` are found already, so that asking costs no reading.
    bool marksFoundAt(std::size_t at) const {
        const std::size_t index = at / blockBytes;
        return marks_.blocks && (marks_.found[index / 64] >> (index % 64) & 1) != 0;
    }

private:
    bool insideAnyArmour(std::size_t at);

    // The marks are found a block of 64 bytes at a time, when a candidate
    // first asks about the block: a copy of many kilobytes may hold a handful
    // of candidates, a repeated setting one every few bytes, and each block is
    // read once either way. A bit per byte of the block, the first lowest.
    static constexpr std::size_t blockBytes = 64;
    using Block = std::array<std::uint64_t, markCount>;
    // Every candidate asks about a few blocks: the found ones are answered inline.
    const Block& block(std::size_t index) {
        if (marks_.blocks && (marks_.found[index / 64] >> (index % 64) & 1) != 0) return marks_.blocks[index];
        return fill(index);
    }
    const Block& fill(std::size_t index);
    Block findMarks(std::size_t index) const;

    std::string_view text_;
    std::optional<std::vector<TextRange>> armours_;
    // The blocks' marks, and a bit per block set once they are found. A
    // thread keeps the room of its last scan's marks for the next: a fresh one
    // faults in anew each page its candidates reach.
    struct Room {
        std::unique_ptr<Block[]> blocks;
        std::size_t count = 0;
        std::vector<std::uint64_t> found;
    };
    static Room& spareRoom();
    Room marks_;
    std::optional<bool> keyType_;
    // The run of hex digits and blanks last walked back over, [start, end).
    TextRange hexRun_{0, 0};
    // The last line start asked for: the last line feed in [from, to), or npos.
    // The candidates of a long line ask again a little further on each time.
    struct FeedAnswer {
        std::size_t from = 0, to = 0, feed = std::string_view::npos;
    };
    FeedAnswer lastFeed_;
    // The vault header line last asked about and its answer.
    std::optional<std::pair<std::size_t, bool>> header_;
};

// True when the marks around a candidate show it is no secret to hush: a value
// stored encrypted (an envelope, a prefix or an armour), a password hash,
// public key material, or the length stated by a password rule.
bool covers(Text& scanned, TextRange range);

} // namespace mulvo::NotSecret
