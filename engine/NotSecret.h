#pragma once
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "base/TextRange.h"

namespace mulvo::NotSecret {

// The text of one scan, with what `covers` learns of the whole of it found
// once, so that each candidate costs only its neighbourhood.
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

private:
    std::string_view text_;
    std::optional<std::vector<TextRange>> armours_;
    // Offsets of the line feeds: a long text's candidates would each search back otherwise.
    std::optional<std::vector<std::size_t>> newlines_;
    std::optional<bool> keyType_;
};

// True when the marks around a candidate show it is no secret to hush: a value
// stored encrypted (an envelope, a prefix or an armour), a password hash,
// public key material, or the length stated by a password rule.
bool covers(Text& scanned, TextRange range);

} // namespace mulvo::NotSecret
