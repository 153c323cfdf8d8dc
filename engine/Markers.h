#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/WordList.h"

namespace mulvo {

// The lower-case markers that gate the built-in detectors. The scanner's keyword
// pass looks for them in the same walk as the rules' keywords, so a detector
// learns whether its marker occurs without a search of its own.
enum class TextMarker : std::uint8_t {
    discordWebhook,
    dot,
    sentry,
    supabaseToken,
    supabaseSecret,
    netlifyToken,
    firebaseKey,
    stripeWebhook,
    notionSecret,
    privateKey,
    puttyKey,
    jwt,
    at,
    schemeSeparator,
    authorization,
    apiKey,
    dashToken,
    subscriptionKey,
    key,
    secret,
    token,
    pass,
    pw,
    cred,
    pemBegin,
    pemEnd,
    jwk,
    xmlKey,
    extendedKey,
    nostrKey,
    auth,
    variable,
    userOption,
    colon,
    dashP,
    user,
    dashA,
    slashP,
    ssh2Begin,
    ageKey,
    untrustedComment,
};

inline constexpr auto markerTexts = wordList(
    "/api/webhooks/", ".", "sentry", "sbp_", "sb_secret_", "nfp_", ":apa91b", "whsec_", "secret_", "private key",
    "putty-user-key-file", "eyj", "@", "://", "authorization", "api-key", "-token", "subscription-key", "key", "secret",
    "token", "pass", "pw", "cred", "-----begin", "-----end", "\"kty\"", "<rsakeyvalue>", "prv", "nsec1", "auth",
    "variable", "-u", ":", "-p", "user", " -a ", "/p:", "---- begin ssh2 ", "age-secret-key-1", "untrusted comment: ");

constexpr std::string_view textOf(TextMarker marker) { return markerTexts[static_cast<std::size_t>(marker)]; }

// One bit per marker.
using MarkerBits = std::uint64_t;

// The bits of a list of markers, for MarkerSet::mayHoldAny.
template <typename Markers>
constexpr MarkerBits markerBits(const Markers& markers) {
    MarkerBits bits = 0;
    for (TextMarker marker : markers) bits |= MarkerBits{1} << static_cast<std::size_t>(marker);
    return bits;
}

// Which markers a text holds, as far as a walk over it could tell.
class MarkerSet {
public:
    static constexpr std::size_t size = markerTexts.size();
    static constexpr MarkerBits bit(std::size_t index) { return MarkerBits{1} << index; }

    MarkerSet() = default;
    // `known`: the bits of the markers that were looked for; none is found yet.
    explicit MarkerSet(MarkerBits known) : known_(known) {}

    void found(std::size_t index) { present_ |= bit(index) & known_; }
    // Whether any of the markers in `bits` may occur: found, or not looked for.
    bool mayHoldAny(MarkerBits bits) const { return ((present_ | ~known_) & bits) != 0; }
    // Absent when the walk could not look for the marker.
    std::optional<bool> holds(TextMarker marker) const {
        const MarkerBits b = bit(static_cast<std::size_t>(marker));
        if ((known_ & b) == 0) return std::nullopt;
        return (present_ & b) != 0;
    }

private:
    static_assert(size <= 64);

    MarkerBits known_ = 0;
    MarkerBits present_ = 0;
};

} // namespace mulvo
