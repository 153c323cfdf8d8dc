/*
 * Reading sends the text to the private-key or the JWT parser, equality compares facts as
 * label=value texts, and timeLeft renders a signed time span in rounded-down units.
 */
#include "store/TokenInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/Unicode.h"

namespace mulvo {

namespace {

std::vector<std::string> joinedFacts(const std::vector<TokenInfo::Fact>& facts) {
    std::vector<std::string> joined;
    joined.reserve(facts.size());
    for (const auto& [label, value] : facts) {
        std::string fact = label;
        fact += '=';
        fact += value;
        joined.push_back(std::move(fact));
    }
    return joined;
}

// The closing part of a private-key marker line: "PRIVATE KEY-----" or "PRIVATE KEY BLOCK-----".
bool hasPrivateKeyMarker(std::string_view text) {
    return text.find("PRIVATE KEY-----") != std::string_view::npos ||
           text.find("PRIVATE KEY BLOCK-----") != std::string_view::npos;
}

// The whole part of a non-negative amount, also beyond the range of any integer type.
std::string whole(double amount) {
    // 400 bytes hold %.0f of any finite double, whose largest value has 309 digits.
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", std::floor(amount));
    return text;
}

} // namespace

bool TokenInfo::operator==(const TokenInfo& other) const {
    return title == other.title && expires == other.expires && joinedFacts(facts) == joinedFacts(other.facts);
}

std::optional<TokenInfo> TokenInfo::read(std::string_view text) {
    const std::string_view trimmed = Unicode::trimSpaceAndLineBreaks(text);
    // The private-key check runs first; any text without its marker is tried as a JWT.
    if (hasPrivateKeyMarker(trimmed)) return privateKey(trimmed);
    return jwt(trimmed);
}

std::string TokenInfo::timeLeft(Date date, Date now) {
    const double ahead = (date - now).count();
    const double span = std::fabs(ahead);
    std::string amount;
    // Under an hour the span counts in minutes, at least 1: 30 s gives "1 min", 150 s gives "2
    // min".
    if (span < 3600) {
        amount = whole(std::max(1.0, span / 60)) + " min";
    } else if (span < 86400) {
        amount = whole(span / 3600) + " h";
    } else {
        // Days round down: 1.9 days reads "1 day", 2 days reads "2 days".
        const double days = std::floor(span / 86400);
        amount = whole(days) + (days == 1 ? " day" : " days");
    }
    // The sign picks the phrase: 7200 s ahead gives "2 h left", 7200 s behind gives "ran out 2 h
    // ago".
    return ahead >= 0 ? amount + " left" : "ran out " + amount + " ago";
}

} // namespace mulvo
