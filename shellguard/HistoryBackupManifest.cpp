/*
 * Turns a backup's manifest into pretty-printed JSON and back, reading it strictly. `parse`
 * returns nothing when a required key is missing or has the wrong type, when `created` is not
 * exact UTC text, or when a `removed` list holds anything but 64-bit integers. `text` writes
 * `created` through `timestamp` in ISO form, which `isoDate` reads back to the second. Items keep
 * their order both ways, and "removed" is written only when present, so an absent list stays
 * absent after a round trip.
 */
#include "shellguard/HistoryBackupManifest.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "base/Timestamp.h"

namespace mulvo {

namespace {

using json = nlohmann::json;

std::string isoText(std::chrono::sys_seconds when) {
    return timestamp(std::chrono::system_clock::to_time_t(when), TimestampForm::iso);
}

// Exactly "yyyy-MM-ddTHH:mm:ssZ", a real date.
std::optional<std::chrono::sys_seconds> isoDate(const std::string& text) {
    if (text.size() != 20) return std::nullopt;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const char c = text[k];
        // Each byte is checked against a template: a '0' there stands for any digit, and every
        // other character must match exactly, so a space or a "+00:00" offset fails.
        const char expected = "0000-00-00T00:00:00Z"[k];
        if (expected == '0' ? (c < '0' || c > '9') : c != expected) return std::nullopt;
    }
    // `stoi` only ever sees digits here, because the loop above already checked each position.
    const auto number = [&text](std::size_t at, std::size_t length) { return std::stoi(text.substr(at, length)); };
    const std::chrono::year_month_day day{std::chrono::year(number(0, 4)),
                                          std::chrono::month(static_cast<unsigned>(number(5, 2))),
                                          std::chrono::day(static_cast<unsigned>(number(8, 2)))};
    const int hours = number(11, 2);
    const int minutes = number(14, 2);
    const int seconds = number(17, 2);
    // `day.ok()` rejects impossible days such as the thirtieth of February or month 13; a seconds
    // value of 60 is let through for a leap second.
    if (!day.ok() || hours > 23 || minutes > 59 || seconds > 60) return std::nullopt;
    return std::chrono::sys_days(day) + std::chrono::hours(hours) + std::chrono::minutes(minutes) +
           std::chrono::seconds(seconds);
}

} // namespace

std::string HistoryBackupManifest::text() const {
    json list = json::array();
    for (const Item& item : items) {
        json entry = {{"original", item.original}, {"copy", item.copy}, {"mode", item.mode}, {"sqlite", item.sqlite}};
        // Written only when the item has it, so `parse` gives back an absent list rather than an
        // empty one.
        if (item.removed) entry["removed"] = *item.removed;
        list.push_back(std::move(entry));
    }
    // nlohmann's objects keep their keys sorted.
    return json{{"created", isoText(created)}, {"items", std::move(list)}}.dump(2) + "\n";
}

std::optional<HistoryBackupManifest> HistoryBackupManifest::parse(std::string_view text) {
    const json root = json::parse(text, nullptr, false);
    if (!root.is_object() || !root.contains("created") || !root.contains("items")) return std::nullopt;
    const json& created = root["created"];
    const json& items = root["items"];
    if (!created.is_string() || !items.is_array()) return std::nullopt;
    HistoryBackupManifest manifest;
    const std::optional<std::chrono::sys_seconds> date = isoDate(created.get<std::string>());
    if (!date) return std::nullopt;
    manifest.created = *date;
    for (const json& item : items) {
        if (!item.is_object()) return std::nullopt;
        const auto has = [&item](const char* key, json::value_t type) {
            return item.contains(key) && item[key].type() == type;
        };
        // Both integer kinds are accepted because nlohmann stores a non-negative literal as
        // unsigned; a mode written as 384.0 is a float and fails.
        const bool integral = has("mode", json::value_t::number_unsigned) || has("mode", json::value_t::number_integer);
        if (!has("original", json::value_t::string) || !has("copy", json::value_t::string) || !integral ||
            !has("sqlite", json::value_t::boolean))
            return std::nullopt;
        // A number that is no mode at all is kept as -1, which no check passes.
        const json& mode = item["mode"];
        // Up to 07777 is read as a mode here; `isSound` in the backup code then refuses anything
        // above 0777 before a restore.
        const bool fits = mode.is_number_unsigned()
                              ? mode.get<std::uint64_t>() <= 07777
                              : mode.get<std::int64_t>() >= 0 && mode.get<std::int64_t>() <= 07777;
        std::optional<std::vector<std::int64_t>> removed;
        if (item.contains("removed")) {
            const json& taken = item["removed"];
            if (!taken.is_array()) return std::nullopt;
            removed.emplace();
            for (const json& place : taken) {
                // nlohmann counts unsigned values as integers too, so an unsigned value above
                // INT64_MAX is refused here instead of wrapping to a negative id.
                if (!place.is_number_integer() ||
                    (place.is_number_unsigned() && place.get<std::uint64_t>() > INT64_MAX))
                    return std::nullopt;
                removed->push_back(place.get<std::int64_t>());
            }
        }
        manifest.items.push_back({item["original"].get<std::string>(), item["copy"].get<std::string>(),
                                  fits ? mode.get<int>() : -1, item["sqlite"].get<bool>(), std::move(removed)});
    }
    return manifest;
}

} // namespace mulvo
