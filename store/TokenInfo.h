#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EpochSeconds.h"

namespace mulvo {

// What a secret's text says about itself: the key type and protection of a
// private-key block, or the claims of a JSON Web Token. Read from the text
// alone; nothing is verified or decrypted.
struct TokenInfo {
    using Fact = std::pair<std::string, std::string>;

    std::string title;
    std::vector<Fact> facts;
    std::optional<Date> expires = std::nullopt;

    // Facts compare as their "label=value" texts.
    bool operator==(const TokenInfo& other) const;

    // Facts of a private-key block or a JWT; absent for anything else.
    static std::optional<TokenInfo> read(std::string_view text);
    // Facts of a private-key block; absent when no known key type is named.
    static std::optional<TokenInfo> privateKey(std::string_view text);
    // Facts of a JWT (optionally after "Bearer "); absent when the text is no JWT.
    static std::optional<TokenInfo> jwt(std::string_view text);
    // "5 min left", "ran out 2 h ago", "12 days left".
    static std::string timeLeft(Date date, Date now);
};

} // namespace mulvo
