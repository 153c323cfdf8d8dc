#pragma once
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "base/EpochSeconds.h"

namespace mulvo {

// The key book's record of one distinct secret, known only by its keyed fingerprint.
struct KeyPrint {
    std::string fingerprint; // HMAC-SHA256 of the secret under the history key, 64 hex digits
    std::string kind;        // as named at the first sighting
    std::string masked;      // the masked form at the first sighting
    Date firstSeen;
    Date lastSeen;
    std::int64_t times = 0;
    bool changed = false; // the user has said the key was replaced

    bool operator==(const KeyPrint&) const = default;

    // The stored object: seven members in a fixed order, dates as seconds since 1970.
    nlohmann::ordered_json toJson() const;
    // Absent when a member is missing or has another type; other members are ignored.
    static std::optional<KeyPrint> fromJson(const nlohmann::json& object);
};

} // namespace mulvo
