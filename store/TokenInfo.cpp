#include "store/TokenInfo.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "store/TextTrim.h"

namespace mulvo {

namespace {

std::vector<std::string> joinedFacts(const std::vector<TokenInfo::Fact>& facts) {
    std::vector<std::string> joined;
    joined.reserve(facts.size());
    for (const auto& [label, value] : facts) joined.push_back(label + "=" + value);
    return joined;
}

// The closing part of a private-key marker line: "PRIVATE KEY-----" or "PRIVATE KEY BLOCK-----".
bool hasPrivateKeyMarker(std::string_view text) {
    return text.find("PRIVATE KEY-----") != std::string_view::npos ||
           text.find("PRIVATE KEY BLOCK-----") != std::string_view::npos;
}

} // namespace

bool TokenInfo::operator==(const TokenInfo& other) const {
    return title == other.title && expires == other.expires &&
           joinedFacts(facts) == joinedFacts(other.facts);
}

std::optional<TokenInfo> TokenInfo::read(std::string_view text) {
    const std::string_view trimmed = TextTrim::spaceAndLineBreaks(text);
    if (hasPrivateKeyMarker(trimmed)) return privateKey(trimmed);
    return jwt(trimmed);
}

std::string TokenInfo::timeLeft(Date date, Date now) {
    const double ahead = (date - now).count();
    const double span = std::fabs(ahead);
    std::string amount;
    if (span < 3600) {
        const auto minutes = std::max<long long>(1, static_cast<long long>(span / 60));
        amount = std::to_string(minutes) + " min";
    } else if (span < 86400) {
        amount = std::to_string(static_cast<long long>(span / 3600)) + " h";
    } else {
        const auto days = static_cast<long long>(span / 86400);
        amount = std::to_string(days) + (days == 1 ? " day" : " days");
    }
    return ahead >= 0 ? amount + " left" : "ran out " + amount + " ago";
}

} // namespace mulvo
