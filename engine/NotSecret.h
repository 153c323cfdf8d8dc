#pragma once
#include <cstddef>
#include <optional>
#include <utility>
#include <string_view>
#include <vector>

#include "base/TextRange.h"

namespace mulvo::NotSecret {

// The text of one scan, with what `covers` learns of the whole of it found
// once, so that each candidate costs only its neighbourhood: where words break,
// and where the marks of stored ciphertext and password hashes stand. A text
// that repeats one setting holds a candidate every few bytes, and each would
// otherwise search the hundreds of bytes of its word.
class Text {
public:
    explicit Text(std::string_view text) : text_(text) {}

    std::string_view view() const { return text_; }
    // Inside an armoured block of ciphertext (`PGP MESSAGE`, `AGE ENCRYPTED
    // FILE`) whose label ends before `at` and that has not ended before it.
    bool insideArmour(std::size_t at);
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

    // Where the marks stand that the checks look for in a word.
    struct Marks {
        // Envelopes after a word's start or ':' '=' '(' (ENC[, vault:v1:...): start and end.
        std::vector<TextRange> envelopes;
        // Crypt forms ($6$...) after ':' '=' '(': their '$'.
        std::vector<std::size_t> crypts;
        // {SCHEME} after ':' '=' '(': the braces.
        std::vector<TextRange> schemes;
        // "scram-sha-" anywhere.
        std::vector<std::size_t> scrams;
        // md5 and 32 hex digits after ':' '=' '(': where "md5" starts.
        std::vector<std::size_t> md5s;
        // ": " and "encrypted" anywhere.
        std::vector<std::size_t> colonSpaces;
        std::vector<std::size_t> encrypted;
    };
    const Marks& marks();

private:
    void indexLines();

    std::string_view text_;
    std::optional<std::vector<TextRange>> armours_;
    // Offsets of the line feeds: a long text's candidates would each search back otherwise.
    std::optional<std::vector<std::size_t>> newlines_;
    // Offsets of blanks and quotes, where words break.
    std::optional<std::vector<std::size_t>> breaks_;
    std::optional<Marks> marks_;
    std::optional<bool> keyType_;
    // The run of hex digits and blanks last walked back over, [start, end).
    TextRange hexRun_{0, 0};
    // The vault header line last asked about and its answer.
    std::optional<std::pair<std::size_t, bool>> header_;
};

// True when the marks around a candidate show it is no secret to hush: a value
// stored encrypted (an envelope, a prefix or an armour), a password hash,
// public key material, or the length stated by a password rule.
bool covers(Text& scanned, TextRange range);

} // namespace mulvo::NotSecret
