#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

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
    auth,
    variable,
    userOption,
    colon,
    dashPw,
};

inline constexpr std::array<std::string_view, 31> markerTexts = {"/api/webhooks/",
                                                                 ".",
                                                                 "sentry",
                                                                 "sbp_",
                                                                 "sb_secret_",
                                                                 "nfp_",
                                                                 ":apa91b",
                                                                 "whsec_",
                                                                 "secret_",
                                                                 "private key",
                                                                 "putty-user-key-file",
                                                                 "eyj",
                                                                 "@",
                                                                 "://",
                                                                 "authorization",
                                                                 "api-key",
                                                                 "-token",
                                                                 "subscription-key",
                                                                 "key",
                                                                 "secret",
                                                                 "token",
                                                                 "pass",
                                                                 "pw",
                                                                 "cred",
                                                                 "-----begin",
                                                                 "-----end",
                                                                 "auth",
                                                                 "variable",
                                                                 "-u",
                                                                 ":",
                                                                 "-pw"};

constexpr std::string_view textOf(TextMarker marker) { return markerTexts[static_cast<std::size_t>(marker)]; }

// The bits of a list of markers, for MarkerSet::mayHoldAny.
template <typename Markers>
constexpr std::uint32_t markerBits(const Markers& markers) {
    std::uint32_t bits = 0;
    for (TextMarker marker : markers) bits |= std::uint32_t{1} << static_cast<std::size_t>(marker);
    return bits;
}

// Which markers a text holds, as far as a walk over it could tell.
class MarkerSet {
public:
    static constexpr std::size_t size = markerTexts.size();
    static constexpr std::uint32_t bit(std::size_t index) { return std::uint32_t{1} << index; }

    MarkerSet() = default;
    // `known`: the bits of the markers that were looked for; none is found yet.
    explicit MarkerSet(std::uint32_t known) : known_(known) {}

    void found(std::size_t index) { present_ |= bit(index) & known_; }
    // Whether any of the markers in `bits` may occur: found, or not looked for.
    bool mayHoldAny(std::uint32_t bits) const { return ((present_ | ~known_) & bits) != 0; }
    // Absent when the walk could not look for the marker.
    std::optional<bool> holds(TextMarker marker) const {
        const std::uint32_t b = bit(static_cast<std::size_t>(marker));
        if ((known_ & b) == 0) return std::nullopt;
        return (present_ & b) != 0;
    }

private:
    static_assert(size <= 32);

    std::uint32_t known_ = 0;
    std::uint32_t present_ = 0;
};

} // namespace mulvo
